// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Contrast.h"

#include <cmath>

namespace Contrast
{
namespace
{
    /** A channel of sRGB, 0..1, as linear light 0..1. */
    double linear (double v)
    {
        // The sRGB curve: a straight segment near black, a power curve above it; for example 0.5
        // gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    }

    double luminanceOf (double red, double green, double blue)
    {
        // The weights add up to 1, so white gives 1 and black 0; green counts most.
        return 0.2126 * linear (red) + 0.7152 * linear (green) + 0.0722 * linear (blue);
    }
} // namespace

double luminance (juce::Colour colour)
{
    return luminanceOf (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
}

double ratio (juce::Colour foreground, juce::Colour background)
{
    // Blended exactly, as a renderer does (Colour::overlaidWith rounds down a little).
    const auto a = static_cast<double> (foreground.getFloatAlpha());
    // Alpha 1 leaves the foreground channel as it is; alpha 0 leaves the background's, which makes
    // the ratio 1.
    const auto blend = [a] (float top, float bottom) { return a * top + (1.0 - a) * bottom; };

    const auto seen = luminanceOf (blend (foreground.getFloatRed(), background.getFloatRed()),
                                   blend (foreground.getFloatGreen(), background.getFloatGreen()),
                                   blend (foreground.getFloatBlue(), background.getFloatBlue()));
    const auto under = luminance (background);
    // The lighter over the darker, so the result never falls below 1; black on white gives (1 +
    // 0.05) / (0 + 0.05) = 21.
    return (juce::jmax (seen, under) + 0.05) / (juce::jmin (seen, under) + 0.05);
}

juce::Colour legibleOn (juce::Colour background, juce::Colour preferred, juce::Colour alternative, double minimum)
{
    const auto first = ratio (preferred, background);

    if (first >= minimum)
        return preferred;

    // The alternative wins only when it is strictly better; on a tie, or when both fall short
    // equally, the preferred colour stays.
    return ratio (alternative, background) > first ? alternative : preferred;
}
} // namespace Contrast
