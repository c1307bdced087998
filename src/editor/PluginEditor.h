// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditorRefresh.h"
#include "editor/LookAndFeel.h"
#include "editor/MainWindow.h"
#include "editor/Pages.h"
#include "editor/SideBars.h"
#include "editor/bars/AboutWindow.h"
#include "editor/bars/ConfirmationWindow.h"
#include "editor/bars/TopBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VelarinAudioProcessor;

/** The window the host shows for one instance. Every open editor of the
    process keeps the same scale and width, follows the same page when the
    "guisync" setting is on, and collapses together with the others. */
class VelarinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    private juce::Timer
{
public:
    explicit VelarinAudioProcessorEditor (VelarinAudioProcessor& processor);

    /** The editor factory the plug-in gives its processors. */
    static juce::AudioProcessorEditor* create (VelarinAudioProcessor& processor);
    ~VelarinAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** Undo (Ctrl+Z, Cmd+Z on macOS) and redo (with Shift) of the arrangement's
        edits; Tab while the editor itself has the focus passes it to the block row. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Resize limits and size from the current scale and collapsed state. */
    void setSizeConstraints();

    /** Repaints a level meter's strip when its level moved, and tells whether
        one did; called every frame. */
    bool followLevels();

    /** The strip a level meter paints at the left (input) or right (output) edge. */
    juce::Rectangle<int> getMeterStrip (bool input) const;

    static constexpr int defaultWidth = 1150;
    static constexpr int maximumWidth = 5000;
    static constexpr int expandedHeight = 180;
    static constexpr int collapsedHeight = 40;
    static constexpr int barSize = 40;
    static constexpr int dialogWidth = 300;
    static constexpr int dialogHeight = 150;
    static constexpr float meterThickness = 4.0f;
    static constexpr double minimumOpeningScale = 0.75;
    static constexpr double maximumOpeningScale = 1.5;
    /** How often the editor looks for changes: as often as a display shows
        them while the pointer is over it, as often as meters go while the
        song plays or something changed lately, and at rest (transport
        stopped, nothing changed for half a second) ten times a second. */
    static constexpr int pointerTickMs = 16;
    static constexpr int activeTickMs = 33;
    static constexpr int restTickMs = 100;
    static constexpr int quietMsBeforeRest = 500;

    /** How often the editor looks for changes now. */
    int getTickPeriodMs() const { return getTimerInterval(); }
    static constexpr int tooltipDelayMs = 500;

    VelarinAudioProcessor& velarinProcessor;
    State& state;
    LookAndFeel lookAndFeel;
    Components::Pages pages;
    Components::TopBar topBar;
    Components::LeftBar leftBar;
    Components::RightBar rightBar;
    Components::MainWindow mainWindow;
    Components::ConfirmationWindow confirmationWindow;
    Components::AboutWindow aboutWindow;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> callbackScope;

private:
    EditorRefresh refresh { *this };
    float shownInputLevel = 0.0f, shownOutputLevel = 0.0f;

    // When the editor last saw a change or the song playing. It ticks on a
    // timer of its own, not the display's frames: the window then asks for
    // frames only while it has something to paint.
    juce::uint32 lastChange = 0;

    void followActivity (bool active);
    /** One tick: resizes where needed, then repaints what changed. */
    void timerCallback() override;
    void setupCallbacks();
    void setCollapsed (bool collapsed);
    void followCollapsedEditors();

    double currentScale() const;
    bool guiSync() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelarinAudioProcessorEditor)
};
