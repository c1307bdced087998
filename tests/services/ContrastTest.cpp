// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Contrast.h"
#include "services/Theme.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour white { 0xFFFFFFFF }, black { 0xFF000000 };
} // namespace

TEST (Contrast, RatiosOfKnownPairs)
{
    struct Case
    {
        juce::Colour foreground, background;
        double ratio;
    };

    // Reference values of the guidelines' formula: #767676 is the lightest grey
    // that passes for text on white, #777777 the darkest that fails.
    const Case cases[] {
        { black, white, 21.0 },
        { white, black, 21.0 },
        { white, white, 1.0 },
        { juce::Colour (0xFF767676), white, 4.54 },
        { juce::Colour (0xFF777777), white, 4.48 },
        { juce::Colour (0xFFFF0000), white, 4.00 },
        { juce::Colour (0xFF0000FF), white, 8.59 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.foreground.toDisplayString (false) + " on " + c.background.toDisplayString (false));
        EXPECT_NEAR (Contrast::ratio (c.foreground, c.background), c.ratio, 0.005);
    }

    EXPECT_DOUBLE_EQ (Contrast::luminance (white), 1.0);
    EXPECT_DOUBLE_EQ (Contrast::luminance (black), 0.0);
}

TEST (Contrast, ATranslucentForegroundCountsAsBlendedOverTheBackground)
{
    // Half of black over white is the grey #7F7F7F (128 / 255 of white).
    const auto halfBlack = black.withAlpha (static_cast<juce::uint8> (0x80));
    EXPECT_NEAR (Contrast::ratio (halfBlack, white), Contrast::ratio (juce::Colour (0xFF7F7F7F), white), 0.01);
    EXPECT_LT (Contrast::ratio (halfBlack, white), 4.5);

    EXPECT_DOUBLE_EQ (Contrast::ratio (black.withAlpha (0.0f), white), 1.0);
    EXPECT_DOUBLE_EQ (Contrast::ratio (white.withAlpha (0.0f), white), 1.0);
}

TEST (Contrast, LegibleOnKeepsThePreferredColourWhileItPasses)
{
    const juce::Colour grey (0xFF808080), darkGrey (0xFF404040), orange (0xFFAF4A0B);

    struct Case
    {
        const char* what;
        juce::Colour background, preferred, alternative, chosen;
    };

    const Case cases[] {
        { "the preferred passes", black, white, grey, white },
        { "the preferred passes, the other more so", orange, white, black, white },
        { "the preferred fails, the other does better", white, grey, black, black },
        { "both fail, the preferred does better", grey, white, darkGrey, white },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (Contrast::legibleOn (c.background, c.preferred, c.alternative), c.chosen);
    }
}

// The label strip of the blocks (slot 8) turns with the palette; its text has the
// choice of the text colour (slot 3) and the navy of slot 0, and at every hue the
// palette offers, in both themes, one of them reads well on it.
TEST (Contrast, BlockLabelsHaveALegibleTextColourAtEveryHue)
{
    for (const auto& builtIn : { Theme (Themes::Normal()), Theme (Themes::Modern()) })
    {
        for (int step = 0; step < 8; ++step)
        {
            SCOPED_TRACE (builtIn.name + ", hue " + juce::String (step * 0.125));
            Theme theme = builtIn;
            theme.applyHue (static_cast<float> (step) * 0.125f);

            const auto label = theme.getColour (8);
            const auto text = Contrast::legibleOn (label, theme.getColour (3), theme.getColour (0));

            EXPECT_GE (Contrast::ratio (text, label), Contrast::forText) << text.toDisplayString (false) << " on " << label.toDisplayString (false);

            // Unturned, the labels keep their white text.
            if (step == 0)
            {
                EXPECT_EQ (text, theme.getColour (3));
            }
        }
    }
}
