// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** How well one colour stands out from another, as the common accessibility
    guidelines measure it (WCAG 2): the ratio of the two relative luminances,
    each plus 0.05, from 1 (the same) to 21 (black and white). Text needs 4.5,
    icons, outlines and other graphics 3. */
namespace Contrast
{
constexpr double forText = 4.5;
constexpr double forGraphics = 3.0;

/** The relative luminance of the colour's red, green and blue, 0 (black) to 1 (white); alpha is ignored. */
double luminance (juce::Colour colour);

/** The contrast ratio of what is drawn in foreground over an opaque background:
    a translucent foreground is blended over the background first. */
double ratio (juce::Colour foreground, juce::Colour background);

/** Of two colours for something drawn on background, the preferred one when it
    reaches minimum, else whichever of the two stands out more. */
juce::Colour legibleOn (juce::Colour background, juce::Colour preferred, juce::Colour alternative,
                        double minimum = forText);
} // namespace Contrast
