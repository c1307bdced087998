// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Sky.h"

#include <algorithm>

juce::ColourGradient Sky::gradient (float height)
{
    // Night blue above, a pale horizon below: the blocks stand against it.
    juce::ColourGradient g (juce::Colour (0xff0b1622), 0.0f, 0.0f, juce::Colour (0xff5d7f9e), 0.0f, height, false);
    g.addColour (0.55, juce::Colour (0xff1f3a56));
    g.addColour (0.85, juce::Colour (0xff3f6585));
    return g;
}

namespace
{
/** Pixels of a picture whose rows each have one colour: one column, which
    every x of a row reads (a pixel stride of 0). The renderer reads it as any
    picture, through the bitmap data; nothing draws into it. */
class RowColours : public juce::ImagePixelData
{
public:
    RowColours (const juce::Image& column, int pictureWidth)
        : juce::ImagePixelData (juce::Image::RGB, pictureWidth, column.getHeight()),
          rows (static_cast<size_t> (column.getHeight()))
    {
        const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            rows[static_cast<size_t> (y)] = *reinterpret_cast<const juce::PixelRGB*> (from.getPixelPointer (0, y));
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        jassertfalse; // a picture to read from only
        return {};
    }

    Ptr clone() override { return *new RowColours (*this); }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        bitmap.data = reinterpret_cast<juce::uint8*> (rows.data() + y);
        bitmap.size = (rows.size() - static_cast<size_t> (y)) * sizeof (juce::PixelRGB);
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = static_cast<int> (sizeof (juce::PixelRGB));
        bitmap.pixelStride = 0;
    }

private:
    RowColours (const RowColours& other) : juce::ImagePixelData (other.pixelFormat, other.width, other.height), rows (other.rows) {}

    std::vector<juce::PixelRGB> rows;
};
} // namespace

juce::Image Sky::column()
{
    juce::Image column (juce::Image::RGB, 1, sourceHeight, false, juce::SoftwareImageType());
    juce::Graphics g (column);
    g.setGradientFill (gradient (static_cast<float> (sourceHeight)));
    g.fillAll();
    return column;
}

juce::Image Sky::fullSize()
{
    // A vertical gradient's colour depends on the row alone: one column is
    // drawn, and copied across the width.
    const auto source = column();
    juce::Image sky (juce::Image::RGB, sourceWidth, sourceHeight, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (sky, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < sourceHeight; ++y)
    {
        const auto pixel = *reinterpret_cast<const juce::PixelRGB*> (from.getPixelPointer (0, y));
        auto* line = to.getLinePointer (y);

        for (int x = 0; x < sourceWidth; ++x)
            *reinterpret_cast<juce::PixelRGB*> (line + x * to.pixelStride) = pixel;
    }

    return sky;
}

juce::Image Sky::resampleRows (const juce::Image& picture, int width, int height, juce::Graphics::ResamplingQuality quality)
{
    // Every column of the result has the same colours but the ones the
    // picture's edges cover in part, at either end: those and one column
    // between them are resampled, and that one copied to the rest.
    constexpr int edge = 3;

    if (width <= 2 * edge + 1)
        return resample (picture, width, height, quality);

    const auto middle = width / 2;
    juce::RectangleList<int> drawn;
    drawn.add ({ 0, 0, edge, height });
    drawn.add ({ middle, 0, 1, height });
    drawn.add ({ width - edge, 0, edge, height });

    juce::Image result (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    {
        juce::Graphics g (result);
        g.reduceClipRegion (drawn);
        g.setImageResamplingQuality (quality);
        g.drawImageTransformed (picture, juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (picture.getWidth()),
                                                                       static_cast<float> (height) / static_cast<float> (picture.getHeight())),
                                false);
    }

    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        const auto colour = *reinterpret_cast<const juce::PixelRGB*> (pixels.getPixelPointer (middle, y));
        auto* line = pixels.getLinePointer (y);

        for (int x = edge; x < width - edge; ++x)
            *reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride) = colour;
    }

    return result;
}

juce::Image Sky::resample (const juce::Image& picture, int width, int height, juce::Graphics::ResamplingQuality quality)
{
    // As juce::Image::rescaled() does, but on a cleared picture: the edges the
    // resampling covers only in part show black, not what the memory held.
    juce::Image result (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (result);
    g.setImageResamplingQuality (quality);
    g.drawImageTransformed (picture, juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (picture.getWidth()),
                                                                   static_cast<float> (height) / static_cast<float> (picture.getHeight())),
                            false);
    return result;
}

const juce::Image& Sky::source()
{
    if (! sourcePicture.isValid())
        sourcePicture = juce::Image (*new RowColours (column(), sourceWidth));

    return sourcePicture;
}

juce::Image Sky::picture (int width, int height, juce::Graphics::ResamplingQuality quality)
{
    if (width <= 0 || height <= 0)
        return {};

    // Pictures held by nobody but this list go.
    pictures.erase (std::remove_if (pictures.begin(), pictures.end(),
                                    [] (const Picture& p) { return p.image.getReferenceCount() <= 1; }),
                    pictures.end());

    for (const auto& p : pictures)
        if (p.image.getWidth() == width && p.image.getHeight() == height && p.quality == quality)
            return p.image;

    const auto result = resampleRows (source(), width, height, quality);
    pictures.push_back ({ result, quality });
    return result;
}
