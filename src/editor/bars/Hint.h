// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Fonts.h"
#include "editor/VLComponent.h"

namespace Components
{
/** A one-line notice that shows for a few seconds over its area and takes no
    clicks: how an action without a visible result tells the user what it did. */
class Hint : public VLComponent,
             private juce::Timer
{
public:
    explicit Hint (State& stateToUse) : VLComponent (stateToUse)
    {
        setInterceptsMouseClicks (false, false);
        setupCallbacks();
        lookAndFeelChanged();
    }

    void lookAndFeelChanged() override
    {
        // It covers its area, unless a theme makes the background see-through.
        setOpaque (colour (0).isOpaque());
    }

    ~Hint() override { stopTimer(); }

    static constexpr int durationMs = 5000;

    void show (const juce::String& textToShow)
    {
        text = textToShow;
        setVisible (true);
        toFront (false);
        repaint();
        startTimer (durationMs);
    }

    void hide()
    {
        stopTimer();
        text.clear();
        setVisible (false);
    }

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override
    {
        const auto s = scale();
        g.fillAll (colour (0));
        g.setColour (colour (3));
        g.setFont (Fonts::regular().withHeight (16.0f * s));
        g.drawFittedText (text, getLocalBounds().reduced (static_cast<int> (10.0f * s), 0),
                          juce::Justification::centredLeft, 1);
    }

    void setupCallbacks() override {}

private:
    void timerCallback() override { hide(); }

    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Hint)
};
} // namespace Components
