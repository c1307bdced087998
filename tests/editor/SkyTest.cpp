// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Sky.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels of a and b that differ, or -1 when their sizes do. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

juce::Image decodedSkyPng()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::sky_png, BinaryData::sky_pngSize);
}
} // namespace

TEST (SkyTest, TheDrawnSkyIsTheEmbeddedPicture)
{
    const auto decoded = decodedSkyPng();
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (differingPixels (Sky::fullSize(), decoded.convertedToFormat (juce::Image::RGB)), 0);
}

TEST (SkyTest, EverySizeHasThePixelsOfTheResampledPicture)
{
    const auto decoded = decodedSkyPng();
    Sky sky;

    // The main window at the menu's scales and other widths, the pictures of
    // songs, sizes that do not divide the source evenly, and an enlargement.
    const std::vector<juce::Point<int>> sizes {
        { 1070, 140 }, { 802, 105 }, { 1337, 175 }, { 1605, 210 }, { 2140, 280 },
        { 1, 1 }, { 7, 3 }, { 333, 607 }, { 4920, 700 }, { 3000, 1214 }, { 1291, 83 },
    };

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        const auto expected = Sky::resample (decoded, size.x, size.y, juce::Graphics::highResamplingQuality);
        EXPECT_EQ (differingPixels (sky.picture (size.x, size.y), expected.convertedToFormat (juce::Image::RGB)), 0);

        // The pictures of songs are resampled at medium quality.
        const auto medium = Sky::resample (decoded, size.x, size.y, juce::Graphics::mediumResamplingQuality);
        EXPECT_EQ (differingPixels (sky.picture (size.x, size.y, juce::Graphics::mediumResamplingQuality),
                                    medium.convertedToFormat (juce::Image::RGB)), 0);
    }
}

TEST (SkyTest, WindowsOfOneSizeShareOnePicture)
{
    Sky sky;
    const auto first = sky.picture (1070, 140);
    const auto second = sky.picture (1070, 140);

    EXPECT_TRUE (first == second); // the same pixels, not a copy
    EXPECT_FALSE (sky.picture (1071, 140) == first);
    EXPECT_FALSE (sky.picture (1070, 140, juce::Graphics::mediumResamplingQuality) == first);
    EXPECT_FALSE (sky.picture (0, 140).isValid());
}
