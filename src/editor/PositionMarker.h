#pragma once

#include "plugin/DawInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
/** The host's play position as a thin red bar over the block row. It reads the
    process-wide transport, so every open editor shows it, also one whose own
    instance the host does not process. */
class PositionMarker : public juce::Component,
                       private juce::Timer
{
public:
    explicit PositionMarker (DawInfo& dawInfo);

    void paint (juce::Graphics& g) override;

    /** Length of the current song in bars; set whenever the arrangement changes. */
    int totalBars = 0;

private:
    void timerCallback() override;

    DawInfo& dawInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionMarker)
};
} // namespace Components
