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

juce::Image Sky::fullSize()
{
    // A vertical gradient's colour depends on the row alone: one column is
    // drawn, and copied across the width.
    juce::Image column (juce::Image::RGB, 1, sourceHeight, false, juce::SoftwareImageType());

    {
        juce::Graphics g (column);
        g.setGradientFill (gradient (static_cast<float> (sourceHeight)));
        g.fillAll();
    }

    juce::Image sky (juce::Image::RGB, sourceWidth, sourceHeight, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);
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
        sourcePicture = fullSize();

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

    const auto result = resample (source(), width, height, quality);
    pictures.push_back ({ result, quality });
    return result;
}
