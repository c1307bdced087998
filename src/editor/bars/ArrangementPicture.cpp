// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ArrangementPicture.h"

#include "editor/Fonts.h"

#include "BinaryData.h"

namespace ArrangementPicture
{
void addTitles (juce::Image& picture, juce::Colour colour, const juce::String& userText, const juce::String& name)
{
    // An invalid picture has nothing to draw onto, so it is left as it is.
    if (! picture.isValid())
        return;

    const auto w = picture.getWidth(), h = picture.getHeight();
    juce::Graphics g (picture);
    g.setColour (colour);
    g.setFont (Fonts::regular().withHeight (32.0f));

    if (auto logo = juce::Drawable::createFromImageData (BinaryData::logo_svg, static_cast<size_t> (BinaryData::logo_svgSize)))
    {
        // The logo keeps its own colours, as in the top bar.
        const juce::Rectangle<int> logoArea (8, 8, juce::jmax (0, w - 16), juce::jmin (juce::jmax (0, h - 16), 32));
        // The logo sits against the right edge of a strip 8 pixels in and at most 32 tall. For a
        // 400 × 300 picture the strip is (8, 8, 384, 32).
        logo->drawWithin (g, logoArea.toFloat(), juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid, 1.0f);
    }

    // Both titles share the same area inside the 8-pixel margin. One is drawn at the top left and
    // one centred at the top, each cut with an ellipsis when too long.
    const juce::Rectangle<int> textArea (8, 8, w - 16, h - 16);
    g.drawText (userText, textArea, juce::Justification::topLeft, true);
    g.drawText ("- " + name + " -", textArea, juce::Justification::centredTop, true);
}

juce::Rectangle<int> areaIn (int width, int height, const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    // The width scales with the height. For a 1200 × 900 picture on a 500 × 300 page, b = 300 /
    // 900 × 1200 = 400 and x = (500 − 400) / 2 = 50. A picture wider than the page gets a negative
    // x.
    const auto b = static_cast<int> (static_cast<double> (height) / picture.getHeight() * picture.getWidth());
    return { static_cast<int> ((width - b) / 2.0), 0, b, height };
}
} // namespace ArrangementPicture
