// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cstdlib>

/** Colours equal within a few steps per channel: blending rounds a little
    differently from Colour::overlaidWith. */
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
