// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The sky behind the block row, at any size. It is a vertical gradient (the
    one tools/resources draws into sky.png): every row has one colour, so the
    picture at a size is its column of 607 rows resampled to the height and
    spread across the full width, which gives the same pixels as decoding
    sky.png at a fraction of the cost. The picture at a size is resampled
    from that column read as the whole width (nothing 3000 pixels wide is
    made), and only at its two ends and in one column between them: the
    columns between the ends are alike.

    Pictures are shared: every main window of the process that asks for the
    same size gets the same image, and an image no window holds any more is
    dropped at the next request. Hold it through a SharedResourcePointer: the
    last holder releases everything, so nothing of it outlives the framework. */
class Sky
{
public:
    Sky() = default;

    /** The sky at width × height pixels (RGB), resampled at quality; an
        invalid image for an empty size. */
    juce::Image picture (int width, int height, juce::Graphics::ResamplingQuality quality = juce::Graphics::highResamplingQuality);

    /** The sky as tools/resources draws it: 3000 × 607 pixels, as in sky.png. */
    static juce::Image fullSize();

    /** picture resampled to width × height onto black. */
    static juce::Image resample (const juce::Image& picture, int width, int height, juce::Graphics::ResamplingQuality quality);

    /** The gradient of the sky over a height. */
    static juce::ColourGradient gradient (float height);

    static constexpr int sourceWidth = 3000;
    static constexpr int sourceHeight = 607;

private:
    /** The sky's column of source height. */
    static juce::Image column();

    /** As resample(), for a picture whose rows each have one colour. */
    static juce::Image resampleRows (const juce::Image& picture, int width, int height, juce::Graphics::ResamplingQuality quality);

    /** The sky at the source size, made once, as its one column read across the width. */
    const juce::Image& source();

    struct Picture
    {
        juce::Image image;
        juce::Graphics::ResamplingQuality quality;
    };

    juce::Image sourcePicture;
    std::vector<Picture> pictures;

    JUCE_DECLARE_NON_COPYABLE (Sky)
};
