// SPDX-License-Identifier: GPL-3.0-or-later
// The home bar's guide button: the export that a press drags into the host,
// and the style menu with saving to a file of the user's choice, for hosts
// that take no file drags from a plug-in window.

#include "editor/bars/HomeBar.h"

#include "editor/bars/SaveFolder.h"

#include "services/GuideTrack.h"

#include <utility>

namespace Components
{
const juce::StringArray HomeBar::guideStyles { "midi1", "midi2", "wav1", "wav2" };
const juce::StringArray HomeBar::guideStyleNames { "Midi Filled", "Midi Outline", "Audio Full", "Audio Half" };

namespace
{
    // A WAV guide track shows its progress only once its writing takes longer
    // than this: a short song's press looks as it always has.
    constexpr juce::uint32 progressDelayMs = 250;

    bool currentGuideStyle (Global::State& global, GuideTrack::Style& style)
    {
        return GuideTrack::styleFromText (global.getSetting (global.guide).toString(), style);
    }
} // namespace

juce::String HomeBar::guideHelpText (const juce::String& style)
{
    const juce::String choose ("Right-click to choose the guide track's style.");
    GuideTrack::Style chosen;

    if (! GuideTrack::styleFromText (style, chosen))
        return choose;

    return juce::String ("Drag into your DAW to add a guide track (a ") + (GuideTrack::isMidi (chosen) ? "MIDI" : "WAV")
         + " file). " + choose;
}

void HomeBar::setUpGuideButton()
{
    guideButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    guideButton.helpText = [this]
    {
        auto& global = state.global.get();

        if (! global.getCachedShowHelp())
            return juce::String();

        return guideHelpText (global.getSetting (global.guide).toString());
    };
    guideButton.onClick = [this]
    {
        if (exportGuideTrack)
            exportGuideTrack();
    };
    guideButton.onRightClick = [this] { showGuideMenu(); };

    exportGuideTrack = [this] { exportAndDragGuideTrack(); };

    guideButton.themeColour = [this] (int slot) { return colour (slot); };
    // A WAV track completed after the release is kept, not dragged: a drag
    // would drop it wherever the pointer happens to be.
    guideButton.onRelease = [this] { dragGuideWhenWritten = false; };
    guideRenderer.clearCache = [global = &state.global.get()] { global->clearTempCache(); };
    guideRenderer.onProgress = [this] (double) { showGuideProgress(); };
    guideProgressDelay.onElapsed = [this] { showGuideProgress(); };
    guideRenderer.onFinished = [this] (const juce::File& file, bool written) { guideTrackWritten (file, written); };

    chooseGuideFile = [this] (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)
    {
        // Owned by the bar, so the dialog closes when the editor does.
        fileChooser = std::make_unique<juce::FileChooser> (saveGuideItem, proposed, "*" + proposed.getFileExtension());
        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
    };

    revealFile = [] (const juce::File& file) { file.revealToUser(); };
}

juce::PopupMenu HomeBar::createGuideMenu()
{
    auto& global = state.global.get();
    const auto current = global.getSetting (global.guide).toString();
    juce::PopupMenu menu;

    for (int i = 0; i < guideStyles.size(); ++i)
    {
        const auto value = guideStyles[i];
        menu.addItem (guideStyleNames[i], true, current == value, [&global, value] { global.setSetting (global.guide, value); });
    }

    // The items act after the menu has closed, possibly after the bar has gone.
    const juce::Component::SafePointer<HomeBar> safe (this);
    GuideTrack::Style style;

    menu.addSeparator();
    // One track is written at a time, and a save is never given up for another.
    menu.addItem (saveGuideItem, currentGuideStyle (global, style) && ! guideSaveUnderWay, false, [safe]
    {
        if (safe != nullptr)
            safe->saveGuideTrack();
    });
    menu.addItem (revealGuideItem, lastGuideFile() != juce::File(), false, [safe]
    {
        if (safe != nullptr)
            safe->revealGuideTrack();
    });

    return menu;
}

void HomeBar::showGuideMenu()
{
    openMenu (createGuideMenu(), juce::PopupMenu::Options().withMousePosition());
}

//==============================================================================
Tempo HomeBar::guideTempo() const
{
    return { dawInfo.globalInfo->bpm.load(), dawInfo.globalInfo->meter.load() };
}

void HomeBar::exportAndDragGuideTrack()
{
    auto& global = state.global.get();
    const auto tempo = guideTempo();
    const auto sampleRate = dawInfo.sampleRate.load();
    GuideTrack::Style style;

    // The file the user chose is being written: that goes first.
    if (guideSaveUnderWay)
        return;

    // A press asks for one track: a WAV track still being written for an earlier one is not dragged.
    dragGuideWhenWritten = false;

    // A MIDI track takes a few kilobytes and milliseconds: written at once.
    if (! currentGuideStyle (global, style) || GuideTrack::isMidi (style))
    {
        const auto result = GuideTrack::exportToCache (global, tempo, sampleRate);

        if (result.file == juce::File())
            return;   // the "guide" setting names no style: there is nothing to drag

        // A drag of a missing or partial file would leave the host with nothing, silently.
        if (! result.written)
        {
            hint (guideNotWrittenMessage);
            return;
        }

        guideFile = result.file;
        dragFiles ({ result.file.getFullPathName() });
        return;
    }

    const auto& song = global.current;
    const GuideTrack::AudioRequest request { style, song.blocks, song.lengths, tempo, sampleRate, GuideTrack::blockNamesOf (global) };

    if (! GuideTrack::fitsInWavFile (song.blocks, song.lengths, tempo, sampleRate))
    {
        hint (guideNotWrittenMessage);
        return;
    }

    // Nothing the track is made of changed since it was written: the same file again.
    if (const auto written = guideRenderer.fileFor (request); written != juce::File())
    {
        guideFile = written;
        dragFiles ({ written.getFullPathName() });
        return;
    }

    dragGuideWhenWritten = true;
    guideRenderStart = juce::Time::getMillisecondCounter();
    guideRenderer.render (request);

    guideProgressDelay.startTimer (static_cast<int> (progressDelayMs));
}

void HomeBar::guideTrackWritten (const juce::File& file, bool written)
{
    guideButton.progress = -1.0;
    guideButton.repaint();

    const auto wasSaved = std::exchange (guideSaveUnderWay, false);

    if (! written)
    {
        if (std::exchange (dragGuideWhenWritten, false) || wasSaved)
            hint (guideNotWrittenMessage);

        return;
    }

    guideFile = file;

    // Only while the press that asked for it still holds the button; after a
    // release the file waits for the next press.
    if (std::exchange (dragGuideWhenWritten, false))
        dragFiles ({ file.getFullPathName() });
}

void HomeBar::showGuideProgress()
{
    if (! guideRenderer.isRendering() || juce::Time::getMillisecondCounter() - guideRenderStart < progressDelayMs)
        return;

    guideButton.progress = guideRenderer.getProgress();
    guideButton.repaint();
}

void HomeBar::GuideButton::mouseUp (const juce::MouseEvent& e)
{
    SVGButton::mouseUp (e);

    if (onRelease)
        onRelease();
}

void HomeBar::GuideButton::paintOverChildren (juce::Graphics& g)
{
    if (progress < 0.0 || ! themeColour)
        return;

    // Along the bottom edge: the whole length in the resting icon's colour,
    // faint, and the share written in the pressed icon's.
    auto bar = getLocalBounds().toFloat();
    bar = bar.removeFromBottom (juce::jmax (2.0f, bar.getHeight() / 12.0f));
    g.setColour (themeColour (13).withMultipliedAlpha (0.4f));
    g.fillRect (bar);
    g.setColour (themeColour (15));
    g.fillRect (bar.withWidth (bar.getWidth() * static_cast<float> (juce::jlimit (0.0, 1.0, progress))));
}

void HomeBar::saveGuideTrack()
{
    GuideTrack::Style style;

    if (! currentGuideStyle (state.global.get(), style))
        return;

    const auto folder = firstExistingSaveFolder ({ juce::File::userMusicDirectory });
    const auto proposed = folder.getChildFile (GuideTrack::fileName (juce::Time::getCurrentTime()) + GuideTrack::extensionOf (style));

    chooseGuideFile (proposed, [safe = juce::Component::SafePointer<HomeBar> (this), style] (const juce::File& chosen)
    {
        if (safe == nullptr || chosen == juce::File())
            return;

        safe->saveGuideTrackTo (chosen, style);
    });
}

void HomeBar::saveGuideTrackTo (const juce::File& target, GuideTrack::Style style)
{
    // The arrangement and tempo as they are when the user has chosen, not
    // when the dialog opened.
    const auto& song = state.global->current;
    const auto tempo = guideTempo();
    const auto sampleRate = dawInfo.sampleRate.load();
    const auto names = state.getBlockNames();

    // A WAV track of a long song takes seconds: written on the renderer's
    // thread, its progress along the guide button.
    if (! GuideTrack::isMidi (style))
    {
        if (! GuideTrack::fitsInWavFile (song.blocks, song.lengths, tempo, sampleRate))
        {
            hint (guideNotWrittenMessage);
            return;
        }

        dragGuideWhenWritten = false;
        guideSaveUnderWay = true;
        guideRenderStart = juce::Time::getMillisecondCounter();
        guideRenderer.renderTo ({ style, song.blocks, song.lengths, tempo, sampleRate, names }, target);
        guideProgressDelay.startTimer (static_cast<int> (progressDelayMs));
        return;
    }

    if (GuideTrack::writeFile (target, song, style, tempo, sampleRate, names, target.getFileNameWithoutExtension()))
        guideFile = target;
    else
        hint (guideNotWrittenMessage);
}

void HomeBar::revealGuideTrack()
{
    const auto file = lastGuideFile();

    if (file != juce::File())
        revealFile (file);
}

juce::File HomeBar::lastGuideFile() const
{
    // The next export empties the cache folder, and a host may move a dragged file away.
    return guideFile.existsAsFile() ? guideFile : juce::File();
}

void HomeBar::hint (const juce::String& text)
{
    if (showHint)
        showHint (text);
}
} // namespace Components
