// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"

#include "editor/DisplayScale.h"
#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include <cmath>

VelarinAudioProcessorEditor::VelarinAudioProcessorEditor (VelarinAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      velarinProcessor (p),
      state (p.state),
      lookAndFeel (state),
      pages (state),
      topBar (state, confirmationWindow, p.dawInfo, aboutWindow),
      leftBar (state),
      rightBar (state, p.dawInfo),
      mainWindow (state, p.dawInfo, confirmationWindow),
      confirmationWindow (state),
      aboutWindow (state)
{
    setLookAndFeel (&lookAndFeel);

    // Every editor opens at the width the last one was given.
    auto& global = state.global.get();
    const auto openingScale = juce::jlimit (minimumOpeningScale, maximumOpeningScale, currentScale());

    if (global.editorWidth <= 0.0f)
        global.editorWidth = static_cast<float> (defaultWidth);

    setSize (static_cast<int> (global.editorWidth * openingScale), static_cast<int> (expandedHeight * openingScale));
    setResizable (true, true);
    setSizeConstraints();

    // Clicks on the components that take no focus themselves bring it here,
    // where the undo keys are handled.
    setWantsKeyboardFocus (true);

    tooltipWindow->setMillisecondsBeforeTipAppears (tooltipDelayMs);
    tooltipWindow->setLookAndFeel (&lookAndFeel);
    state.lookAndFeelProvider = [this]() -> juce::LookAndFeel* { return &lookAndFeel; };

    addAndMakeVisible (topBar);
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
    addAndMakeVisible (mainWindow);
    addChildComponent (aboutWindow);
    addChildComponent (confirmationWindow);

    // The side bars belong to the home page; the about page lies over every page.
    pages.add (Components::Pages::Page::home, topBar.homeBar);
    pages.add (Components::Pages::Page::home, leftBar);
    pages.add (Components::Pages::Page::home, rightBar);
    pages.addOverlay (aboutWindow);

    using Page = Components::Pages::Page;
    pages.add (Page::import, topBar.importBar);
    pages.add (Page::import, mainWindow.importWindow);
    pages.add (Page::share, topBar.exportBar);
    pages.add (Page::share, mainWindow.exportWindow);
    pages.onShow (Page::import, [this] { mainWindow.prepareImport (topBar.importBar); });
    pages.onShow (Page::share, [this] { mainWindow.prepareExport (topBar.exportBar); });
    mainWindow.connect (topBar.importBar, topBar.exportBar);
    mainWindow.exportWindow.showHint = [this] (const juce::String& text) { topBar.hint.show (text); };

    topBar.homeBar.importButton.onClick = [this] { pages.request (Page::import); };
    topBar.homeBar.shareButton.onClick = [this] { pages.request (Page::share); };
    topBar.importBar.homeButton.onClick = [this] { pages.request (Page::home); };
    topBar.exportBar.homeButton.onClick = [this] { pages.request (Page::home); };

    setupCallbacks();
    velarinProcessor.meterViewers.fetch_add (1);
    shownInputLevel = velarinProcessor.dawInfo.inputLevel.load();
    shownOutputLevel = velarinProcessor.dawInfo.outputLevel.load();

    if (guiSync())
        global.callbacks.trigger (Callbacks::Global::goToHome);

    startTimer (activeTickMs);
}

juce::AudioProcessorEditor* VelarinAudioProcessorEditor::create (VelarinAudioProcessor& p)
{
    return new VelarinAudioProcessorEditor (p);
}

VelarinAudioProcessorEditor::~VelarinAudioProcessorEditor()
{
    stopTimer();
    velarinProcessor.meterViewers.fetch_sub (1);

    // Open menus hold callbacks into this editor's components.
    juce::PopupMenu::dismissAllActiveMenus();
    state.lookAndFeelProvider = nullptr;

    {
        // The shared tooltip window goes on with another open editor's look, or none.
        auto& global = state.global.get();
        const juce::ScopedLock sl (global.instancesLock);
        juce::LookAndFeel* successor = nullptr;

        for (auto* instance : global.instances)
        {
            if (instance->lookAndFeelProvider)
            {
                successor = instance->lookAndFeelProvider();
                break;
            }
        }

        tooltipWindow->setLookAndFeel (successor);
    }

    setLookAndFeel (nullptr);
}

double VelarinAudioProcessorEditor::currentScale() const
{
    return DisplayScale::of (state);
}

bool VelarinAudioProcessorEditor::guiSync() const
{
    return state.global->getCachedGuiSync();
}

void VelarinAudioProcessorEditor::setupCallbacks()
{
    auto& global = state.global->callbacks;

    // Theme changes end with this callback too: every icon and button takes
    // its new colours at once, whether or not the size changes.
    global.add (Callbacks::Global::resize, &callbackScope, [this]
    {
        setSizeConstraints();
        sendLookAndFeelChange();
    });
    global.add (Callbacks::Global::collapse, &callbackScope, [this] { setCollapsed (true); });
    global.add (Callbacks::Global::expand, &callbackScope, [this] { setCollapsed (false); });
    global.add (Callbacks::Global::goToHome, &callbackScope, [this] { pages.show (Components::Pages::Page::home); });
    global.add (Callbacks::Global::goToImport, &callbackScope, [this] { pages.show (Components::Pages::Page::import); });
    global.add (Callbacks::Global::goToExport, &callbackScope, [this] { pages.show (Components::Pages::Page::share); });

    global.add (Callbacks::Global::goToAbout, &callbackScope, [this]
    {
        aboutWindow.setVisible (true);
        aboutWindow.toFront (false);
    });
}

void VelarinAudioProcessorEditor::setCollapsed (bool collapsed)
{
    state.local.collapsed = collapsed;
    state.local.callbacks.trigger (Callbacks::Local::collapsed);
}

void VelarinAudioProcessorEditor::setSizeConstraints()
{
    const auto s = currentScale();
    const auto minimumWidth = DisplayScale::pixels (defaultWidth, s);
    const auto height = DisplayScale::pixels (state.local.collapsed ? collapsedHeight : expandedHeight, s);

    // The height follows the collapsed state; the host may resize the width only.
    setResizeLimits (minimumWidth, height, maximumWidth, height);

    const auto width = getWidth() < minimumWidth ? minimumWidth : juce::jmin (getWidth(), maximumWidth);
    setSize (width, height);
}

void VelarinAudioProcessorEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = currentScale();

    state.global->editorWidth = static_cast<float> (w / s);

    aboutWindow.setBounds (0, 0, w, h);
    confirmationWindow.setBounds (0, 0, w, h);

    const auto dialogW = DisplayScale::pixels (dialogWidth, s);
    const auto dialogH = DisplayScale::pixels (dialogHeight, s);
    confirmationWindow.setBox ({ w / 2 - dialogW / 2, h / 2 - dialogH / 2, dialogW, dialogH });

    const auto b = DisplayScale::pixels (barSize, s);
    const auto leftWidth = juce::jmin (w, b);
    const auto rightWidth = juce::jmin (w - leftWidth, b);
    const auto middle = w - leftWidth - rightWidth;

    leftBar.setBounds (0, 0, leftWidth, h);
    rightBar.setBounds (w - rightWidth, 0, rightWidth, h);

    // The block row fills the middle below the top bar; collapsed, the top bar has no height.
    const auto top = state.local.collapsed ? 0 : juce::jmin (h, b);
    topBar.setBounds (leftWidth, 0, middle, top);
    mainWindow.setBounds (leftWidth, top, middle, h - top);
}

bool VelarinAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    using Mods = juce::ModifierKeys;

    // The editor takes the focus after clicks on what takes none; from there
    // Tab goes to the row before the framework's order of the other fields.
    if (key == juce::KeyPress (juce::KeyPress::tabKey) && hasKeyboardFocus (false) && mainWindow.blockFocus.focusRow())
        return true;

    if (key == juce::KeyPress ('z', Mods::commandModifier, 0))
    {
        state.undo();
        return true;
    }

    if (key == juce::KeyPress ('z', Mods::commandModifier | Mods::shiftModifier, 0))
    {
        state.redo();
        return true;
    }

    return false;
}

void VelarinAudioProcessorEditor::lookAndFeelChanged()
{
    // Runs before the children's own handlers, so they find the framework's colours updated.
    lookAndFeel.updateColours();
    repaint();
}

void VelarinAudioProcessorEditor::followCollapsedEditors()
{
    if (! guiSync())
        return;

    // Whichever editor notices a difference first imposes its state on all.
    const bool collapsed = state.local.collapsed;
    bool differs = false;

    {
        const juce::ScopedLock sl (state.global->instancesLock);

        for (const auto* instance : state.global->instances)
            differs = differs || instance->local.collapsed != collapsed;
    }

    if (differs)
        state.global->callbacks.trigger (collapsed ? Callbacks::Global::collapse : Callbacks::Global::expand);
}

void VelarinAudioProcessorEditor::timerCallback()
{
    followCollapsedEditors();

    // A scale or collapsed state that reached this instance without an event
    // (a host's restore, a cleared settings file) resizes it.
    const auto s = currentScale();

    if (static_cast<int> (s * (state.local.collapsed ? collapsedHeight : expandedHeight)) != getHeight())
        setSizeConstraints();

    // No whole repaint: only what changed since the last frame.
    const auto changed = refresh.tick();
    followActivity (changed || velarinProcessor.dawInfo.isPlaying.load());
}

void VelarinAudioProcessorEditor::followActivity (bool active)
{
    const auto now = juce::Time::getMillisecondCounter();

    if (active)
        lastChange = now;

    const auto period = isMouseOver (true) ? pointerTickMs
                      : now - lastChange < static_cast<juce::uint32> (quietMsBeforeRest) ? activeTickMs
                      : restTickMs;

    if (getTimerInterval() != period)
        startTimer (period);
}

juce::Rectangle<int> VelarinAudioProcessorEditor::getMeterStrip (bool input) const
{
    // The lines are centred on the edges; a pixel more for their anti-aliased side.
    const auto halfWidth = static_cast<int> (std::ceil (meterThickness * currentScale() / 2.0)) + 1;
    return { input ? 0 : getWidth() - halfWidth, 0, halfWidth, getHeight() };
}

bool VelarinAudioProcessorEditor::followLevels()
{
    const auto input = velarinProcessor.dawInfo.inputLevel.load();
    const auto output = velarinProcessor.dawInfo.outputLevel.load();

    const auto moved = input != shownInputLevel || output != shownOutputLevel;

    if (input != shownInputLevel)
    {
        shownInputLevel = input;
        repaint (getMeterStrip (true));
    }

    if (output != shownOutputLevel)
    {
        shownOutputLevel = output;
        repaint (getMeterStrip (false));
    }

    return moved;
}

void VelarinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (state.local.theme.getColour (0));
}

void VelarinAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto thickness = meterThickness * static_cast<float> (currentScale());

    // Centred on the edges: half of each line falls outside and is clipped.
    g.setColour (state.local.theme.getColour (26));
    g.drawLine (0.0f, h - velarinProcessor.dawInfo.inputLevel.load() * h, 0.0f, h, thickness);
    g.drawLine (w, h - velarinProcessor.dawInfo.outputLevel.load() * h, w, h, thickness);
}
