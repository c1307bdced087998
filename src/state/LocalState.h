// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"
#include "services/CallbackMap.h"
#include "services/Theme.h"
#include "state/MidiTrack.h"
#include "state/MuteMask.h"

#include <array>
#include <atomic>
#include <memory>

/** Where the mouse is over the blocks of one type, shared by all of its block components. */
struct BlockMarks
{
    bool hoverBlock = false;
    bool hoverEnd = false;
    bool hoverBegin = false;
    bool hoverLabel = false;
    bool hoverSliders = false;
    bool hoverLeftKnob = false;
    bool hoverRightKnob = false;
};

namespace Local
{
/** One instance's own data: its masks, MIDI track, display options and callbacks.

    The masks, the beat resolution and the smoothing time are read by the
    audio thread without a lock; they are atomics, and there are always
    exactly eight per-type masks, so no reader ever meets a resized container.
*/
class State
{
public:
    State();

    /** A fresh MIDI track, fresh per-type masks and hover flags, hue 0. */
    void reset();

    juce::ValueTree toTree() const;

    /** Restores what toTree() wrote. Anything a corrupt project could hold is
        repaired: exactly eight masks (fresh ones fill the gaps), finite
        non-negative numbers, a beat resolution and smoothing time in range. */
    void fromTree (const juce::ValueTree& tree);

    /** Takes over a theme and re-applies this instance's hue to it. */
    void setTheme (const Theme& newTheme);

    MuteMask getMuteMask (Block::Type type) const noexcept   { return muteMasks[static_cast<size_t> (type)].load(); }
    void setMuteMask (Block::Type type, const MuteMask& mask) noexcept { muteMasks[static_cast<size_t> (type)].store (mask); }

    static constexpr double defaultSmoothing = 0.001;
    static constexpr double maxSmoothing = 1.0;
    static constexpr double defaultBeatResolution = 1.0;
    static constexpr double minBeatResolution = 0.001;

    Taskel::CallbackMap<void()> callbacks;
    std::unique_ptr<MidiTrack> midiTrack;
    SharedMuteMask bigMuteMask;
    std::array<SharedMuteMask, Block::numTypes> muteMasks;
    std::array<BlockMarks, Block::numTypes> blockMarks;
    Theme theme;
    bool hovering = false;
    // Saved by the host, which may do so on a thread of its own.
    std::atomic<float> hue { 0.0f };
    std::atomic<double> beatResolution { defaultBeatResolution };
    std::atomic<bool> collapsed { false };
    bool popupOpen = false;
    bool snapshotting = false;
    std::atomic<double> smooth { defaultSmoothing };

private:
    JUCE_DECLARE_NON_COPYABLE (State)
};
} // namespace Local
