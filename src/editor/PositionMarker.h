// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/DawInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
/** The host's play position as a thin red bar over the block row. It reads the
    process-wide transport, so every open editor shows it, also one whose own
    instance the host does not process. It moves only when told to follow the
    transport, and then repaints just the columns it leaves and the ones it
    enters: a transport at rest costs no painting. */
class PositionMarker : public juce::Component
{
public:
    explicit PositionMarker (DawInfo& dawInfo);

    void paint (juce::Graphics& g) override;

    /** Takes the host's position and the song's length: when the bar moved
        by a quarter of a pixel or more, its old and new columns are
        repainted, and nothing else. The editor
        calls it every frame, and learns whether it moved. */
    bool followPosition();

    /** The columns the bar covers at a position of a song of total bars (empty when total is not positive). */
    juce::Rectangle<int> getColumns (double position, int total) const;

    /** Length of the current song in bars; set whenever the arrangement changes. */
    int totalBars = 0;

private:
    DawInfo& dawInfo;

    /** Where a position of the song (of totalBars) lies across the bar. */
    double xOf (double position) const;

    // What the bar shows: the position and length it last followed, so that
    // a paint draws exactly where followPosition() asked for one.
    double shownPosition = 0.0;
    int shownTotal = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionMarker)
};
} // namespace Components
