// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/HomeBar.h"

#include "services/CacheFile.h"
#include "services/GuideTrack.h"

#include "EditorRootFixture.h"
#include "MouseEvents.h"
#include "support/Eventually.h"
#include "support/MenuOutline.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace Components;
using GuideTrack::Style;

namespace juce
{
// These overloads sit in namespace juce so googletest finds them through argument-dependent lookup
// and prints Strings and Files quoted in failure messages.
inline void PrintTo (const String& s, std::ostream* os) { *os << s.quoted(); }
inline void PrintTo (const File& f, std::ostream* os) { *os << f.getFullPathName().quoted(); }
} // namespace juce

namespace
{
/** What a guide file holds, read back as a host would read it. */
struct Contents
{
    // Stays false when the file cannot be read in the expected form; every other field then keeps
    // its default.
    bool readable = false;
    juce::String trackName;
    int numNotes = 0;
    // The largest timestamp of any event, meta events included, in the file's own ticks.
    double lastTick = 0.0;
    // sampleRate and samples are filled only by readWav; readMidi leaves them empty.
    double sampleRate = 0.0;
    std::vector<float> samples;
};

Contents readMidi (const juce::File& file)
{
    Contents c;
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    // A file that fails to open, fails to parse, or holds any number of tracks other than one
    // comes back unreadable.
    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() != 1)
        return c;

    c.readable = true;

    // A later track-name event replaces an earlier name; note-ons are counted; every event, named
    // or not, can raise lastTick.
    for (const auto* event : *midi.getTrack (0))
    {
        const auto& m = event->message;

        if (m.isTrackNameEvent())
            c.trackName = m.getTextFromTextMetaEvent();
        else if (m.isNoteOn())
            ++c.numNotes;

        c.lastTick = std::max (c.lastTick, m.getTimeStamp());
    }

    return c;
}

Contents readWav (const juce::File& file)
{
    Contents c;
    // The reader takes over the released stream; only mono 16-bit files are accepted as readable.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr || reader->numChannels != 1 || reader->bitsPerSample != 16)
        return c;

    c.readable = true;
    c.sampleRate = reader->sampleRate;
    // One channel, as long as the file, filled from sample 0 of the file's left channel.
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    c.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return c;
}

/** The home bar with every way out of the process (drag, dialog, file
    browser, hint) replaced by a recorder. */
class GuideButtonTest : public HomeBarFixture
{
public:
    void SetUp() override
    {
        HomeBarFixture::SetUp();

        // The menu is copied and closed at once with result 0, which selects nothing; choose()
        // then runs an item's action itself.
        bar->showMenu = [this] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> done)
        {
            shownMenus.push_back (menu);
            done (0);
        };
        bar->dragFiles = [this] (const juce::StringArray& files) { drags.push_back (files); };
        bar->showHint = [this] (const juce::String& text) { hints.add (text); };
        // The proposed file is recorded and the callback is kept in answer, so a test decides
        // later what the user picks, an empty file for a cancel, or never answers at all.
        bar->chooseGuideFile = [this] (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)
        {
            proposals.push_back (proposed);
            answer = std::move (onChosen);
        };
        bar->revealFile = [this] (const juce::File& file) { revealed.push_back (file); };

        // The tempo of the instance differs from the process's: the guide track follows the process.
        dawInfo.globalInfo->bpm = 90.0;
        // The instance tempo of 150 differs from the 90 the guide must use, so a track written at
        // the wrong tempo fails expectWholeTrack.
        dawInfo.bpm = 150.0;
        // expectWholeTrack checks for this 2000 Hz rate; a change test later moves it to 3000.
        dawInfo.sampleRate = 2000.0;
    }

    void TearDown() override
    {
        // The tempo was set on globalInfo, which the comment above says belongs to the process, so
        // it is put back for later tests.
        dawInfo.globalInfo->bpm = DawInfo::defaultBpm;
        HomeBarFixture::TearDown();
    }

    void setGuide (const juce::String& value) { state->global->setSetting (state->global->guide, value); }

    /** A press held until a WAV track, written on a thread of its own, is complete. */
    void press()
    {
        // The mouse goes up only after writing ends, because a release before a WAV track is
        // complete starts no drag.
        const auto e = mouseEventOn (bar->guideButton, Mouse::left);
        bar->guideButton.mouseDown (e);
        EXPECT_TRUE (eventually ([this] { return ! bar->isWritingGuideTrack(); }));
        bar->guideButton.mouseUp (e);
    }

    /** Chooses an item of the guide menu as the user does: a right click, then the item. */
    void choose (const juce::String& text)
    {
        // The right click only records the menu through the showMenu hook; the item with the given
        // text is then found and run directly.
        const auto e = mouseEventOn (bar->guideButton, Mouse::right);
        bar->guideButton.mouseDown (e);
        bar->guideButton.mouseUp (e);
        ASSERT_FALSE (shownMenus.empty());

        for (juce::PopupMenu::MenuItemIterator it (shownMenus.back()); it.next();)
        {
            if (it.getItem().text == text)
            {
                // An ASSERT here leaves choose() alone, and the calling test goes on running.
                ASSERT_TRUE (it.getItem().isEnabled) << text;
                it.getItem().action();
                return;
            }
        }

        FAIL() << "no item " << text;
    }

    // Keeps only the items after the last separator, with disabled ones marked, such as "Save
    // Guide Track...|Reveal (off)".
    juce::String lastItems() { return menuOutline (bar->createGuideMenu()).joinIntoString ("|").fromLastOccurrenceOf ("-|", false, false); }

    /** Checks that file holds the whole guide track of the current arrangement in style. */
    void expectWholeTrack (const juce::File& file, Style style, const juce::String& trackName)
    {
        const auto& song = state->global->current;

        // A MIDI file is checked by track name, number of note-ons, and last tick against the
        // expected sequence's end time scaled by 3840.
        if (GuideTrack::isMidi (style))
        {
            const auto c = readMidi (file);
            ASSERT_TRUE (c.readable) << file.getFullPathName();
            const auto expected = GuideTrack::createMidiSequence (song.blocks, song.lengths, style);
            int notes = 0;

            for (const auto* event : expected)
                notes += event->message.isNoteOn() ? 1 : 0;

            EXPECT_EQ (c.trackName, trackName);
            EXPECT_EQ (c.numNotes, notes);
            EXPECT_NEAR (c.lastTick, expected.getEndTime() * 3840.0, 1e-6);
            return;
        }

        // The WAV must match a fresh render at the process tempo of 90 and the 2000 Hz rate;
        // 1/16384 allows about two steps of 16-bit rounding.
        const auto c = readWav (file);
        ASSERT_TRUE (c.readable) << file.getFullPathName();
        EXPECT_EQ (c.sampleRate, 2000.0);
        const auto expected = GuideTrack::renderAudio (song.blocks, song.lengths, style, 90.0, 2000.0);
        ASSERT_EQ (c.samples.size(), static_cast<size_t> (expected.getNumSamples()));
        // A nonempty render is required, so an empty file cannot pass by matching nothing.
        ASSERT_GT (c.samples.size(), 0u);

        // ASSERT_NEAR stops at the first sample off, rather than reporting every sample after it.
        for (size_t i = 0; i < c.samples.size(); ++i)
            ASSERT_NEAR (c.samples[i], expected.getSample (0, static_cast<int> (i)), 1.0 / 16384.0) << "sample " << i;
    }

    // The records filled by the hooks; answer holds only the newest chooser callback.
    std::vector<juce::PopupMenu> shownMenus;
    std::vector<juce::StringArray> drags;
    juce::StringArray hints;
    std::vector<juce::File> proposals, revealed;
    std::function<void (const juce::File&)> answer;
};

struct StyleCase
{
    const char* setting;
    Style style;
};

// The four guide settings that name a style, each with the style it selects.
const std::vector<StyleCase> styles {
    { "midi1", Style::midiFilled }, { "midi2", Style::midiOutline }, { "wav1", Style::audioFull }, { "wav2", Style::audioHalf },
};
} // namespace

//==============================================================================
TEST_F (GuideButtonTest, APressWritesTheWholeTrackOfTheCurrentStyleIntoTheCacheAndDragsIt)
{
    for (const auto& c : styles)
    {
        SCOPED_TRACE (c.setting);
        drags.clear();
        setGuide (c.setting);
        // The file name holds the export time, so it may match the time before or after the press
        // when a second passes in between.
        const auto before = juce::Time::getCurrentTime();

        press();

        // Exactly one drag carrying exactly one file, the one written into the cache folder with
        // the style's extension.
        ASSERT_EQ (drags.size(), 1u);
        ASSERT_EQ (drags[0].size(), 1);
        const juce::File file (drags[0][0]);
        EXPECT_EQ (file.getParentDirectory(), Cache::getDirectory());
        EXPECT_EQ (file.getFileExtension(), GuideTrack::extensionOf (c.style));

        const auto name = file.getFileNameWithoutExtension();
        EXPECT_TRUE (name == GuideTrack::fileName (before) || name == GuideTrack::fileName (juce::Time::getCurrentTime())) << name;
        expectWholeTrack (file, c.style, name);
        // The dragged file also becomes the bar's last guide file, which the menu's Reveal uses.
        EXPECT_EQ (bar->lastGuideFile(), file);
    }

    // Each export empties the cache folder of the ones before.
    EXPECT_EQ (Cache::getDirectory().findChildFiles (juce::File::findFiles, false, "*.mid;*.wav").size(), 1);
    // None of the four exports showed a hint.
    EXPECT_TRUE (hints.isEmpty());
}

TEST_F (GuideButtonTest, AGuideSettingThatNamesNoStyleExportsAndDragsNothing)
{
    // "midi3" is none of the four style settings, so a press writes nothing, and both save and
    // reveal stay disabled.
    setGuide ("midi3");
    press();

    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (hints.isEmpty());
    EXPECT_EQ (Cache::getDirectory().findChildFiles (juce::File::findFiles, false, "*.mid;*.wav").size(), 0);
    EXPECT_EQ (lastItems(), "Save Guide Track... (off)|Reveal (off)");
}

TEST_F (GuideButtonTest, AFailedWriteShowsAHintAndStartsNoDrag)
{
    struct Case
    {
        const char* setting;
        std::function<void()> spoil;
    };

    const std::vector<Case> cases {
        // Far too long for a WAV file's 32-bit sizes.
        { "wav1", [this] { dawInfo.sampleRate = 1.0e12; } },
        // A folder of the file's name, for every second the export might take.
        { "midi1", []
          {
              // Starting from now, 30 consecutive seconds of the export's file names are taken by
              // folders, so whatever second the write starts in, its name is blocked.
              const auto now = juce::Time::getCurrentTime();

              for (int s = 0; s < 30; ++s)
              {
                  const auto blocker = Cache::getDirectory().getChildFile (GuideTrack::fileName (now + juce::RelativeTime::seconds (s)) + ".mid");
                  // Creating a file inside the folder creates the folder as well.
                  ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());
              }
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        hints.clear();
        setGuide (c.setting);
        // The spoiling step runs after the style is set and right before the press.
        c.spoil();

        press();

        EXPECT_TRUE (drags.empty());
        // Exactly one hint, no last guide file, and no .mid or .wav files in the cache; the
        // blocking folders are not files, so they are not counted.
        EXPECT_EQ (hints, juce::StringArray (HomeBar::guideNotWrittenMessage));
        EXPECT_EQ (bar->lastGuideFile(), juce::File());
        EXPECT_EQ (Cache::getDirectory().findChildFiles (juce::File::findFiles, false, "*.mid;*.wav").size(), 0);
    }
}

TEST_F (GuideButtonTest, TheMenuOffersSavingAfterTheStylesAndRevealOnlyWhileTheLastGuideFileExists)
{
    // Before any export: the four styles with the default one ticked, a separator, Save, and
    // Reveal disabled.
    EXPECT_EQ (menuOutline (bar->createGuideMenu()),
               juce::StringArray ({ "Midi Filled (ticked)", "Midi Outline", "Audio Full", "Audio Half", "-", "Save Guide Track...", "Reveal (off)" }));

    press();
    ASSERT_EQ (drags.size(), 1u);
    // After an export, Reveal is enabled.
    EXPECT_EQ (lastItems(), "Save Guide Track...|Reveal");

    choose ("Reveal");
    ASSERT_EQ (revealed.size(), 1u);
    // Reveal hands over the very file that was dragged.
    EXPECT_EQ (revealed[0], juce::File (drags[0][0]));

    // A host allowed to move the dragged file took it away.
    ASSERT_TRUE (juce::File (drags[0][0]).deleteFile());
    // Reveal is offered only while the last guide file exists on disk.
    EXPECT_EQ (lastItems(), "Save Guide Track...|Reveal (off)");
    // Even called directly, revealing does nothing once the file is gone.
    bar->revealGuideTrack();
    EXPECT_EQ (revealed.size(), 1u);
}

TEST_F (GuideButtonTest, SavingProposesTheExportNameInTheMusicFolderAndWritesTheWholeTrackThere)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // A fresh user folder has no music folder, so each case below decides whether it exists.
    ASSERT_FALSE (music.exists());
    const auto target = home.getChildFile ("Saved");
    ASSERT_TRUE (target.createDirectory().wasOk());

    struct Case
    {
        StyleCase style;
        bool musicFolderExists;
        juce::File expectedFolder;
    };

    // The proposal goes into the music folder when it exists and into the home folder otherwise.
    const std::vector<Case> cases {
        { styles[0], false, home },
        { styles[1], true, music },
        { styles[2], true, music },
        { styles[3], false, home },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style.setting);
        setGuide (c.style.setting);

        // deleteRecursively also returns true when the folder is already missing.
        if (c.musicFolderExists)
            ASSERT_TRUE (music.createDirectory().wasOk());
        else
            ASSERT_TRUE (music.deleteRecursively());

        proposals.clear();
        // before and after bracket the proposal's time-stamped name, as in the press test.
        const auto before = juce::Time::getCurrentTime();
        choose (HomeBar::saveGuideItem);
        const auto after = juce::Time::getCurrentTime();

        ASSERT_EQ (proposals.size(), 1u);
        const auto extension = GuideTrack::extensionOf (c.style.style);
        EXPECT_EQ (proposals[0].getParentDirectory(), c.expectedFolder);
        EXPECT_TRUE (proposals[0].getFileName() == GuideTrack::fileName (before) + extension
                     || proposals[0].getFileName() == GuideTrack::fileName (after) + extension) << proposals[0].getFileName();

        // Cancelling writes nothing.
        const auto filesBefore = target.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        answer (juce::File());
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), filesBefore);

        // Each case picks its own name in "Saved", so all four files build up there.
        const auto chosen = target.getChildFile (juce::String ("My Song ") + c.style.setting + extension);
        answer (chosen);
        // The save writes on the renderer's thread, so the test waits for it to finish.
        EXPECT_TRUE (eventually ([this] { return ! bar->isWritingGuideTrack(); }));

        // The track name inside a saved file is the name the user chose, not the proposed one.
        expectWholeTrack (chosen, c.style.style, chosen.getFileNameWithoutExtension());
        EXPECT_EQ (bar->lastGuideFile(), chosen);
        EXPECT_EQ (lastItems(), "Save Guide Track...|Reveal");
    }

    // Only the chosen files: nothing half-written is left beside them.
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4);
    // Saving neither drags nor hints, and the created folders are removed at the end.
    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (hints.isEmpty());
    music.deleteRecursively();
    target.deleteRecursively();
}

TEST_F (GuideButtonTest, ASaveThatCannotBeWrittenShowsAHintAndKeepsTheLastGuideFile)
{
    for (const auto* setting : { "midi1", "wav1" })
    {
        SCOPED_TRACE (setting);
        hints.clear();
        setGuide (setting);
        // A first press exports into the cache, so a last guide file exists before the save is
        // tried.
        press();
        ASSERT_EQ (drags.size(), 1u);
        const juce::File exported (drags[0][0]);
        drags.clear();

        choose (HomeBar::saveGuideItem);
        ASSERT_TRUE (answer != nullptr);

        // A folder with contents stands where the file would go.
        const auto blocker = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                 .getChildFile (juce::String ("Taken") + (juce::String (setting).startsWith ("wav") ? ".wav" : ".mid"));
        // A folder with a file inside stands at the chosen path, so no file can be written there.
        ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());
        answer (blocker);
        EXPECT_TRUE (eventually ([this] { return ! bar->isWritingGuideTrack(); }));

        EXPECT_EQ (hints, juce::StringArray (HomeBar::guideNotWrittenMessage));
        // The failed save leaves the folder and its contents in place.
        EXPECT_TRUE (blocker.getChildFile ("inside").existsAsFile());
        // The failed save does not replace the last guide file; it stays the earlier export.
        EXPECT_EQ (bar->lastGuideFile(), exported);
        EXPECT_TRUE (drags.empty());
        blocker.deleteRecursively();
    }
}

TEST_F (GuideButtonTest, AnAnswerAfterTheBarHasGoneIsIgnored)
{
    // The chooser callback is taken but not answered until after the bar is destroyed.
    choose (HomeBar::saveGuideItem);
    ASSERT_TRUE (answer != nullptr);
    const auto chosen = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Late.mid");

    bar.reset();
    answer (chosen);

    // A late answer writes nothing to the chosen path.
    EXPECT_FALSE (chosen.exists());
}

TEST_F (GuideButtonTest, RestingOnTheButtonTellsWhatADragGivesWhileHelpTextsAreOn)
{
    // The guide button is a TooltipClient; its text depends on both the style and the showhelp
    // setting.
    auto* client = dynamic_cast<juce::TooltipClient*> (&bar->guideButton);
    ASSERT_NE (client, nullptr);

    struct Case
    {
        const char* guide;
        bool showHelp;
        const char* names; // empty: no help text at all
    };

    const Case cases[] {
        { "midi1", true, "MIDI" }, { "midi2", true, "MIDI" }, { "wav1", true, "WAV" }, { "wav2", true, "WAV" },
        { "midi1", false, "" }, { "wav2", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.guide) + (c.showHelp ? "" : ", help texts off"));
        setGuide (c.guide);
        // Set after the guide, so each case reads the tooltip for its own pair of settings.
        state->global->setSetting (state->global->showhelp, c.showHelp);
        const auto help = client->getTooltip();

        // With help texts off there is no tooltip at all, whatever the style.
        if (juce::String (c.names).isEmpty())
        {
            EXPECT_TRUE (help.isEmpty()) << help;
            continue;
        }

        // A MIDI style names only MIDI, a WAV style only WAV, and each text also points to the
        // right-click menu.
        EXPECT_TRUE (help.startsWith ("Drag into your DAW")) << help;
        EXPECT_TRUE (help.contains (c.names)) << help;
        EXPECT_FALSE (help.contains (juce::String (c.names) == "MIDI" ? "WAV" : "MIDI")) << help;
        EXPECT_TRUE (help.contains ("Right-click")) << help;
    }

    // With no style to drag, it points to the menu only.
    setGuide ("midi3");
    // With no style to drag, the text still points to the right-click menu but offers no drag.
    state->global->setSetting (state->global->showhelp, true);
    EXPECT_FALSE (client->getTooltip().contains ("Drag"));
    EXPECT_TRUE (client->getTooltip().contains ("Right-click"));
}

TEST_F (GuideButtonTest, TheIconCarriesAGripInItsTopLeftCorner)
{
    // 24 x 24 at scale 1: six dots in the corner that the blocks and the note leave free.
    auto& button = bar->guideButton;
    // The scan below is tied to a 24-pixel button at scale 1.
    ASSERT_EQ (button.getWidth(), 24);
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);

    int painted = 0;

    // Counts pixels more than half opaque in the top-left 8 by 12 area; at least six are needed.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;

    EXPECT_GE (painted, 6);
}

//==============================================================================
namespace
{
/** Holds the guide renderer's thread after the first piece of a track until released. */
struct HeldRenderer
{
    explicit HeldRenderer (GuideTrack::Renderer& renderer)
    {
        // The hook runs on whatever thread renders and notes if that is ever the message thread.
        // After the first piece it signals and then blocks for up to ten seconds until goOn, so
        // the test can look at a write in progress; every later piece passes at once.
        renderer.afterPiece = [this]
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                onMessageThread = true;

            if (pieces++ == 0)
            {
                firstPiece.signal();
                goOn.wait (10000);
            }
        };
    }

    // Atomics and events, because the renderer's thread writes these while the test thread reads
    // them.
    juce::WaitableEvent firstPiece, goOn;
    std::atomic<bool> onMessageThread { false };
    std::atomic<int> pieces { 0 };
};
} // namespace

TEST_F (GuideButtonTest, AWavTrackIsWrittenOffTheMessageThreadShowsProgressAndIsDraggedWhole)
{
    setGuide ("wav1");
    HeldRenderer held (bar->guideRenderer);
    const auto e = mouseEventOn (bar->guideButton, Mouse::left);
    // A picture before the press, to compare the bottom edge with later.
    const auto plain = bar->guideButton.createComponentSnapshot (bar->guideButton.getLocalBounds(), true, 1.0f);

    bar->guideButton.mouseDown (e);
    ASSERT_TRUE (held.firstPiece.wait (5000)) << "no track was being written after the press";

    // The message thread goes on with its loop while the track is written.
    bool loopRan = false;
    // The queued call runs only if the message loop keeps turning while the render thread is held.
    juce::MessageManager::callAsync ([&loopRan] { loopRan = true; });
    EXPECT_TRUE (eventually ([&loopRan] { return loopRan; }));
    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (bar->isWritingGuideTrack());

    // Taking more than a moment, it shows how far it got along the button's bottom edge.
    juce::Thread::sleep (400);
    // While writing, progress lies strictly between 0 and 1.
    EXPECT_TRUE (eventually ([this] { return bar->guideButton.progress > 0.0 && bar->guideButton.progress < 1.0; }));
    const auto showing = bar->guideButton.createComponentSnapshot (bar->guideButton.getLocalBounds(), true, 1.0f);
    // The bottom-left pixel changes once progress is shown.
    EXPECT_NE (showing.getPixelAt (0, showing.getHeight() - 1), plain.getPixelAt (0, plain.getHeight() - 1));

    // The drag arrives while the button is still held, and the release comes after it.
    held.goOn.signal();
    ASSERT_TRUE (eventually ([this] { return ! drags.empty(); }));
    bar->guideButton.mouseUp (e);

    // Dragged once, complete, with the progress gone.
    ASSERT_EQ (drags.size(), 1u);
    const juce::File file (drags[0][0]);
    expectWholeTrack (file, Style::audioFull, file.getFileNameWithoutExtension());
    // More than one piece was rendered, none of them on the message thread, and afterwards the
    // progress is negative, so it is hidden.
    EXPECT_GT (held.pieces.load(), 1);
    EXPECT_FALSE (held.onMessageThread);
    EXPECT_LT (bar->guideButton.progress, 0.0);
    EXPECT_EQ (bar->lastGuideFile(), file);
    EXPECT_TRUE (hints.isEmpty());
}

TEST_F (GuideButtonTest, AReleaseBeforeTheTrackIsCompleteStartsNoDragAndTheNextPressDragsTheKeptFile)
{
    setGuide ("wav2");
    HeldRenderer held (bar->guideRenderer);
    const auto e = mouseEventOn (bar->guideButton, Mouse::left);

    bar->guideButton.mouseDown (e);
    ASSERT_TRUE (held.firstPiece.wait (5000));
    // Released while the render thread is still held at its first piece.
    bar->guideButton.mouseUp (e);
    held.goOn.signal();
    ASSERT_TRUE (eventually ([this] { return ! bar->isWritingGuideTrack(); }));

    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (hints.isEmpty());
    // The write still completes and becomes the last guide file, even though nothing was dragged.
    const auto kept = bar->lastGuideFile();
    ASSERT_NE (kept, juce::File());
    expectWholeTrack (kept, Style::audioHalf, kept.getFileNameWithoutExtension());

    // Nothing it is made of changed: the next press drags it at once, unwritten again.
    const auto pieces = held.pieces.load();
    bar->guideButton.mouseDown (e);
    // The drag happens on mouse-down alone, with no waiting, because the kept file still matches.
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (juce::File (drags[0][0]), kept);
    EXPECT_EQ (held.pieces.load(), pieces);
    EXPECT_FALSE (bar->isWritingGuideTrack());
    bar->guideButton.mouseUp (e);

    // Any change of what it is made of writes it anew.
    struct Change
    {
        const char* what;
        std::function<void()> make;
    };

    // Each change touches one input of the WAV: the process tempo, the rate, the style, or a block
    // height (7 becomes 0 through the modulo).
    const std::vector<Change> changes {
        { "tempo", [this] { dawInfo.globalInfo->bpm = 120.0; } },
        { "sample rate", [this] { dawInfo.sampleRate = 3000.0; } },
        { "style", [this] { setGuide ("wav1"); } },
        { "a block's height", [this] { auto& block = state->global->current.blocks.front(); block.height.right = (block.height.right + 1) % 8; } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.make();
        const auto before = held.pieces.load();
        drags.clear();

        press();

        ASSERT_EQ (drags.size(), 1u);
        // A rise in the piece count shows that the track was rendered again.
        EXPECT_GT (held.pieces.load(), before);
    }
}

TEST_F (GuideButtonTest, AWavTrackBeingSavedIsWrittenOffTheMessageThreadAndNotGivenUpForAPress)
{
    setGuide ("wav1");
    HeldRenderer held (bar->guideRenderer);
    const auto chosen = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Saved.wav");

    choose (HomeBar::saveGuideItem);
    ASSERT_TRUE (answer != nullptr);
    // Answering starts the save's write, which the held renderer pauses after its first piece.
    answer (chosen);
    ASSERT_TRUE (held.firstPiece.wait (5000)) << "no track was being written after the answer";

    // While it is written, a press drags nothing and the menu offers no second save.
    const auto e = mouseEventOn (bar->guideButton, Mouse::left);
    // A press during the save starts no export, and the menu disables both Save and Reveal.
    bar->guideButton.mouseDown (e);
    bar->guideButton.mouseUp (e);
    EXPECT_EQ (lastItems(), "Save Guide Track... (off)|Reveal (off)");

    held.goOn.signal();
    ASSERT_TRUE (eventually ([this] { return ! bar->isWritingGuideTrack(); }));
    // The saved track was also written off the message thread.
    EXPECT_FALSE (held.onMessageThread);
    expectWholeTrack (chosen, Style::audioFull, chosen.getFileNameWithoutExtension());
    EXPECT_EQ (bar->lastGuideFile(), chosen);
    EXPECT_EQ (lastItems(), "Save Guide Track...|Reveal");
    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (hints.isEmpty());

    // The cache folder is left as it was, and a press then writes its own track there.
    EXPECT_EQ (Cache::getDirectory().findChildFiles (juce::File::findFiles, false, "*.wav").size(), 0);
    press();
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_NE (juce::File (drags[0][0]), chosen);
    chosen.deleteFile();
}
