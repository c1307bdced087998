// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/MuteHandle.h"
#include "editor/VLComponent.h"

namespace Components
{
/**
    Lies over the block row and edits this instance's whole-song mask in whole
    bars: two handles hanging from the top edge mark where the audible part of
    the song begins and ends, and the song before and after them is veiled.

    Only the handles take the mouse; everywhere else the blocks below stay
    usable through the curtain. Resting on a handle shows what it does, while
    help texts are on.
*/
class MuteCurtain : public VLComponent,
                    public juce::TooltipClient
{
public:
    explicit MuteCurtain (State& state);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** The help text of the handle under the mouse; empty elsewhere and while help texts are off. */
    juce::String getTooltip() override;

    static constexpr const char* beginHelp = "Drag to the bar where this track starts to play: the song before it is muted on this track.";
    static constexpr const char* endHelp = "Drag to the bar where this track stops playing: the song after it is muted on this track.";

    /** Re-reads the handles from the big mask, mapped onto the song's current length. */
    void receiveUpdate();

    MuteHandle beginHandle, endHandle;

private:
    /** The song's current length in bars. */
    int totalBars() const;

    /** The x of a bar of a song of total bars. */
    float xOf (double bars, int total) const;

    void paintHandle (juce::Graphics& g, const MuteHandle& handle, int total);

    juce::Rectangle<float> leftCurtain, rightCurtain;
    MuteHandle* hoveredHandle = nullptr;
    MuteHandle* draggedHandle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteCurtain)
};
} // namespace Components
