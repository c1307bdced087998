// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export pages as the editor shows them: page switching, the
// key field with its preview and command words, paste of XML, the name
// field, the picture and the files it leaves in the cache folder.

#include "editor/Clipboard.h"
#include "editor/PluginEditor.h"
#include "model/ArrangementXml.h"
#include "plugin/PluginProcessor.h"
#include "services/CacheFile.h"
#include "services/Callbacks.h"
#include "services/Contrast.h"

#include "MouseEvents.h"
#include "support/ColourChecks.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Components;
using Page = Pages::Page;
using T = Block::Type;

namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
inline void PrintTo (const String& s, std::ostream* os) { *os << s.quoted(); }
inline void PrintTo (const File& f, std::ostream* os) { *os << f.getFullPathName().quoted(); }
} // namespace juce

namespace
{
// Each test gets a new processor and editor on top of the user folder that FreshUserFolder
// prepares, so settings, library and cache start from the same state every time.
class ImportExportTest : public FreshUserFolder
{
protected:
    void SetUp() override
    {
        FreshUserFolder::SetUp();
        processor = std::make_unique<VelarinAudioProcessor> (VelarinAudioProcessorEditor::create);
        editor = editorFor (*processor);
    }

    void TearDown() override
    {
        // The editor goes before the processor because it refers to the processor; the base class
        // tears down the folder only after both are gone.
        editor.reset();
        processor.reset();
        FreshUserFolder::TearDown();
    }

    static std::unique_ptr<VelarinAudioProcessorEditor> editorFor (VelarinAudioProcessor& p)
    {
        // createEditor is cast to the concrete editor so tests can reach its bars and windows; the
        // unique_ptr takes ownership of what the processor made.
        return std::unique_ptr<VelarinAudioProcessorEditor> (dynamic_cast<VelarinAudioProcessorEditor*> (p.createEditor()));
    }

    /** Lets the fields' change messages arrive. */
    static void deliverMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    /** Types text at the end of field, as the keyboard does (through its input filter). */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.moveCaretToEnd (false);
        field.insertTextAtCaret (text);
        deliverMessages();
    }

    /** A key pressed in field; its actions arrive as messages too. */
    static void press (juce::TextEditor& field, int keyCode)
    {
        // keyPressed is called directly on the field, with no focus or window needed.
        field.keyPressed (juce::KeyPress (keyCode));
        deliverMessages();
    }

    static void click (Button& button)
    {
        // A click is a press and a release at the same spot made from one event, with the left
        // button.
        const auto e = mouseEventOn (button, Mouse::left);
        button.mouseDown (e);
        button.mouseUp (e);
    }

    static Arrangement importedSong()
    {
        // Three blocks, with every block type set to length Four. Tests compare against this name
        // and block count after an import.
        return Arrangement ("Imported Song", Genre::Ambient, { T::Intro, T::Chorus, T::Outro },
                            std::vector<Length> (Block::numTypes, Length::Four));
    }

    // Each call encodes the same song under the same user name, so two calls give equal keys. The
    // second import relies on this to hit a name already in the library.
    static juce::String importedKey() { return importedSong().encryptRAW ("Bob"); }

    static juce::StringArray jpegsInCache()
    {
        juce::StringArray names;

        // Not recursive, and only names matching *.jpg, so other files in the cache folder are
        // never listed.
        for (const auto& entry : juce::RangedDirectoryIterator (Cache::getDirectory(), false, "*.jpg"))
            names.add (entry.getFile().getFileName());

        return names;
    }

    Global::State& global() { return processor->state.global.get(); }
    ImportBar& importBar() { return editor->topBar.importBar; }
    ExportBar& exportBar() { return editor->topBar.exportBar; }
    ImportWindow& importWindow() { return editor->mainWindow.importWindow; }
    ExportWindow& exportWindow() { return editor->mainWindow.exportWindow; }

    std::unique_ptr<VelarinAudioProcessor> processor;
    std::unique_ptr<VelarinAudioProcessorEditor> editor;
};
} // namespace

TEST_F (ImportExportTest, ThePageButtonsSwitchThisEditorOrEveryEditor)
{
    // A second processor with its own editor. With guisync on it follows page changes; with it off
    // it stays where it was put.
    VelarinAudioProcessor other { VelarinAudioProcessorEditor::create };
    auto otherEditor = editorFor (other);

    for (const bool sync : { true, false })
    {
        SCOPED_TRACE (sync ? "guisync on" : "guisync off");
        global().setSetting (global().guisync, sync);
        // Both editors are put on home before each pass, so the first pass's end state cannot
        // affect the second.
        editor->pages.show (Page::home);
        otherEditor->pages.show (Page::home);

        click (editor->topBar.homeBar.importButton);
        EXPECT_TRUE (importBar().isVisible() && importWindow().isVisible());
        EXPECT_FALSE (editor->topBar.homeBar.isVisible() || exportBar().isVisible() || exportWindow().isVisible());
        EXPECT_FALSE (editor->leftBar.isVisible() || editor->rightBar.isVisible());
        // Only the import page is mirrored to the other editor under guisync; with it off the
        // other editor stays on home.
        EXPECT_EQ (otherEditor->pages.getCurrentPage(), sync ? Page::import : Page::home);

        click (importBar().homeButton);
        EXPECT_TRUE (editor->topBar.homeBar.isVisible() && editor->leftBar.isVisible() && editor->rightBar.isVisible());
        EXPECT_FALSE (importBar().isVisible() || importWindow().isVisible());
        // This holds in both passes: with guisync the other editor follows back home, and without
        // it, it never left.
        EXPECT_EQ (otherEditor->pages.getCurrentPage(), Page::home);

        click (editor->topBar.homeBar.shareButton);
        EXPECT_TRUE (exportBar().isVisible() && exportWindow().isVisible());
        EXPECT_FALSE (importBar().isVisible() || importWindow().isVisible() || editor->leftBar.isVisible());
        EXPECT_EQ (otherEditor->pages.getCurrentPage(), sync ? Page::share : Page::home);

        click (exportBar().homeButton);
        EXPECT_EQ (editor->pages.getCurrentPage(), Page::home);
        EXPECT_FALSE (exportBar().isVisible() || exportWindow().isVisible());
        EXPECT_EQ (otherEditor->pages.getCurrentPage(), Page::home);
    }
}

TEST_F (ImportExportTest, TheExportPageShowsTheKeyTheNameAndThePicture)
{
    global().setSetting (global().username, "Ann");
    editor->pages.show (Page::share);

    // The key display shows the global state's key, and the next line checks that this key is not
    // empty, so the comparison cannot pass on two empty strings.
    EXPECT_EQ (exportBar().keyDisplay.getText(), global().toKey());
    EXPECT_TRUE (global().toKey().isNotEmpty());
    EXPECT_EQ (exportBar().nameField.getText(), "Ann");

    const auto& picture = exportWindow().getPicture();
    EXPECT_EQ (picture.getWidth(), 2140);
    EXPECT_EQ (picture.getHeight(), 280);

    // Scaled to the window's height and centred across it.
    const auto window = exportWindow().getLocalBounds();
    const auto area = exportWindow().getArea();
    EXPECT_EQ (area.getHeight(), window.getHeight());
    // Width scales with height at the picture's 2140:280 ratio using integer division. For
    // example, a height of 140 gives a width of 1070, and in a window 1200 wide the x position is
    // (1200 − 1070) / 2 = 65.
    EXPECT_EQ (area.getWidth(), window.getHeight() * 2140 / 280);
    EXPECT_EQ (area.getX(), (window.getWidth() - area.getWidth()) / 2);

    click (exportBar().copyButton);
    EXPECT_EQ (Clipboard::paste(), global().toKey());
}

TEST_F (ImportExportTest, TheBarsLayOutTheirControlsFromTheRight)
{
    // The editor's default size: page bars of 920 × 40 at scale 1.
    ASSERT_EQ (importBar().getLocalBounds(), juce::Rectangle<int> (0, 0, 920, 40));

    // The home button spans 859 to 912, leaving 8 px at the right edge of 920. The key field spans
    // 0 to 544, and the paste button starts after an 8 px gap at 552.
    EXPECT_EQ (importBar().homeButton.getBounds(), juce::Rectangle<int> (859, 8, 53, 24));
    EXPECT_EQ (importBar().keyField.getBounds(), juce::Rectangle<int> (0, 8, 544, 24));
    EXPECT_EQ (importBar().pasteButton.getBounds(), juce::Rectangle<int> (552, 8, 53, 24));
    // The confirm button ends at 843, 16 px before the home button.
    EXPECT_EQ (importBar().confirmButton.getBounds(), juce::Rectangle<int> (777, 8, 66, 24));

    EXPECT_EQ (exportBar().homeButton.getBounds(), juce::Rectangle<int> (859, 8, 53, 24));
    EXPECT_EQ (exportBar().nameField.getBounds(), juce::Rectangle<int> (0, 8, 240, 24));
    EXPECT_EQ (exportBar().keyDisplay.getBounds(), juce::Rectangle<int> (256, 8, 288, 24));
    EXPECT_EQ (exportBar().copyButton.getBounds(), juce::Rectangle<int> (552, 8, 45, 24));
    // The save button also ends at 843, so both bars share the same right-hand column.
    EXPECT_EQ (exportBar().saveImageButton.getBounds(), juce::Rectangle<int> (753, 8, 90, 24));
}

TEST_F (ImportExportTest, AValidKeyPreviewsWithoutChangingTheSongUntilConfirmed)
{
    // A song with an edit not yet saved, and its history.
    processor->state.insertBlock (T::Bridge, 0);
    auto& song = global().current;
    // Records the song as a key under the own user name, so any change by the preview would show
    // up as a different string.
    const auto before = song.encryptRAW (Arrangement::ownUserName);
    // Inserting a block makes the song modified and gives it undo history. The preview must leave
    // both untouched.
    ASSERT_TRUE (song.modified && processor->state.canUndo());

    editor->pages.show (Page::import);
    type (importBar().keyField, importedKey());

    EXPECT_TRUE (importWindow().getPreview().isValid());
    EXPECT_TRUE (importWindow().isVisible());
    EXPECT_EQ (song.encryptRAW (Arrangement::ownUserName), before);
    EXPECT_TRUE (song.modified);
    EXPECT_TRUE (processor->state.canUndo());
    // The main window still shows the current song's block count, not the preview's three blocks.
    EXPECT_EQ (editor->mainWindow.getNumItems(), static_cast<int> (song.blocks.size()));

    // Return stores it in the library, loads it and goes home.
    press (importBar().keyField, juce::KeyPress::returnKey);
    EXPECT_EQ (song.name, "Imported Song");
    EXPECT_EQ (song.userName, "Bob");
    // The imported song has replaced the current one, with its name, user name and three blocks.
    EXPECT_EQ (song.blocks.size(), 3u);
    EXPECT_EQ (editor->pages.getCurrentPage(), Page::home);
    EXPECT_TRUE (importBar().keyField.isEmpty());

    // The same key again joins the library under the next number.
    editor->pages.show (Page::import);
    type (importBar().keyField, importedKey());
    click (importBar().confirmButton);
    // Importing the same key a second time gives a copy suffixed " (1)", because the name is
    // already in the library.
    EXPECT_EQ (song.name, "Imported Song (1)");
}

namespace
{
/** A host's transport standing at one place, playing. */
class StandingPlayHead : public juce::AudioPlayHead
{
public:
    // Reports the same position on every call: 120 bpm, a fixed quarter-note position and playing.
    // The processor always sees the transport standing still at one place.
    explicit StandingPlayHead (double ppqToReport) : ppq (ppqToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

private:
    double ppq;
};
} // namespace

TEST_F (ImportExportTest, PreviewsLeaveTheSharedSongAndWhatPlaysAlone)
{
    // A song of Verses, all muted on this track; no previewed song has a Verse
    // where the transport stands.
    auto& state = processor->state;
    const std::vector<Length> fours (Block::numTypes, Length::Four);
    // The shared song becomes two Verses. Triggering the arrangement callback tells listeners it
    // changed, and the Verse mute on this track means nothing should sound once the gain settles.
    state.setArrangement (*Arrangement ("Playing", Genre::PopRockDisco, { T::Verse, T::Verse }, fours).encrypt());
    global().callbacks.trigger (Callbacks::Global::arrangement);
    state.local.setMuteMask (T::Verse, { true, 0.0, 4.0, 4.0 });

    auto& song = global().current;
    // The lock's change count and the song's key are both recorded; a preview must change neither.
    const auto countBefore = song.lock.changeCount();
    const auto keyBefore = song.encryptRAW (Arrangement::ownUserName);

    constexpr int blockSize = 256, settlingBlocks = 16;
    // A quarter-note position of 4.0 is bar 1 counted from zero.
    StandingPlayHead playHead (4.0);   // bar 1
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false }, heard { false };
    std::atomic<int> blocks { 0 };
    // This thread stands in for the host's audio thread, so previews are built while processBlock
    // runs at the same time.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop)
        {
            // The input is refilled with 1.0 on every block, so any signal let through by the
            // processor shows up as a non-zero magnitude.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, blockSize);

            processor->processBlock (buffer, midi);

            // Once the gain has ramped down, any sound is the previewed song's.
            if (blocks.load() >= settlingBlocks && buffer.getMagnitude (0, blockSize) > 0.0f)
                heard = true;

            // The counter is read by the main thread, which uses it to wait for settling and to
            // check that audio kept running during the previews.
            ++blocks;
            std::this_thread::yield();
        }
    });

    // Waits until 16 blocks have run, giving up after 500 sleeps of 2 ms (about one second).
    for (int wait = 0; wait < 500 && blocks.load() < settlingBlocks; ++wait)
        juce::Thread::sleep (2);

    editor->pages.show (Page::import);
    const auto blocksBefore = blocks.load();
    // The three previews differ in genre and blocks, and one of them has a Verse. None may change
    // the genre or song of the running instance.
    const juce::StringArray keys {
        Arrangement ("Preview One", Genre::Ambient, { T::Intro, T::Chorus }, fours).encryptRAW ("Bob"),
        Arrangement ("Preview Two", Genre::PopRockDisco, { T::Chorus, T::Verse, T::Outro }, fours).encryptRAW ("Ann"),
        Arrangement ("Preview Three", Genre::UserDefined, { T::Bridge }, fours).encryptRAW ("Cy")
    };

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key);
        // setText with notification true lets the field's change message trigger the preview once
        // messages are delivered.
        importBar().keyField.setText (key, true);
        deliverMessages();
        EXPECT_TRUE (importWindow().getPreview().isValid());

        // Typed on, character by character: a preview for every keystroke.
        type (importBar().keyField, "x");
        type (importBar().keyField, "y");
    }

    const auto blocksDuringPreviews = blocks.load();
    stop = true;
    audio.join();
    processor->setPlayHead (nullptr);

    // Proves the audio thread really ran while the previews were built, so the silence check below
    // is meaningful.
    EXPECT_GT (blocksDuringPreviews, blocksBefore);
    EXPECT_FALSE (heard.load());
    EXPECT_EQ (song.lock.changeCount(), countBefore);
    EXPECT_EQ (song.encryptRAW (Arrangement::ownUserName), keyBefore);
    EXPECT_FALSE (song.modified);
    // Still the genre of the playing song, even though the previews carried Ambient and
    // UserDefined.
    EXPECT_EQ (global().genre, Genre::PopRockDisco);
}

TEST_F (ImportExportTest, WhatIsNotAKeyShowsNoPreviewAndConfirmsAsInvalid)
{
    // The global key is recorded so every case below can check that an invalid confirm changes
    // nothing.
    const auto before = global().toKey();
    editor->pages.show (Page::import);

    for (const auto* text : { "hello", "Demo$Velarin$aBRl-M2DRY4$", "My_Song$Other$pMgeltugnf85$" })
    {
        SCOPED_TRACE (text);
        type (importBar().keyField, text);
        EXPECT_FALSE (importWindow().getPreview().isValid());

        click (importBar().confirmButton);
        // Confirming anything that does not parse as a key sets the invalid-key hint and stays on
        // the import page.
        EXPECT_EQ (importBar().getHint(), juce::String (ImportBar::invalidKeyHint));
        EXPECT_EQ (global().toKey(), before);
        EXPECT_EQ (editor->pages.getCurrentPage(), Page::import);
    }

    // Typed keys are taken as they are: a trailing space makes one invalid.
    type (importBar().keyField, importedKey() + " ");
    click (importBar().confirmButton);
    EXPECT_EQ (importBar().getHint(), juce::String (ImportBar::invalidKeyHint));
    EXPECT_EQ (global().toKey(), before);
}

TEST_F (ImportExportTest, ADroppedPictureNameIsReadAsItsKey)
{
    editor->pages.show (Page::import);
    // Typing a key with ".jpg" on the end, as a picture's file name gives it, leaves the bare key
    // in the field and a valid preview.
    type (importBar().keyField, importedKey() + ".jpg");

    EXPECT_EQ (importBar().keyField.getText(), importedKey());
    EXPECT_TRUE (importWindow().getPreview().isValid());

    // Leaving and coming back starts empty.
    editor->pages.show (Page::home);
    // Showing the import page again clears both the field and the preview.
    editor->pages.show (Page::import);
    EXPECT_TRUE (importBar().keyField.isEmpty());
    EXPECT_FALSE (importWindow().getPreview().isValid());
}

TEST_F (ImportExportTest, PasteTurnsAnXmlArrangementIntoItsKey)
{
    editor->pages.show (Page::import);
    const auto song = importedSong();

    struct Case { juce::String clipboard, field; };

    // The cases are an XML arrangement, which becomes the text toKeyFieldText makes of it; a key
    // with a trailing CRLF, which loses the line break; and plain words, which lose their
    // surrounding spaces.
    for (const auto& c : { Case { ArrangementXml::write (song, 120.0, {}), ArrangementXml::toKeyFieldText (ArrangementXml::write (song, 120.0, {})) },
                           Case { importedKey() + "\r\n", importedKey() },
                           Case { "  just words ", "just words" } })
    {
        SCOPED_TRACE (c.clipboard);
        Clipboard::copy (c.clipboard);
        click (importBar().pasteButton);
        deliverMessages();
        EXPECT_EQ (importBar().keyField.getText(), c.field);
        // The preview is valid exactly when the field's text parses as an encrypted arrangement,
        // so the plain words give no preview.
        EXPECT_EQ (importWindow().getPreview().isValid(), ! EncryptedArrangement (c.field).invalid);
    }

    // The XML's arrangement is the one the field now holds.
    Arrangement read (Arrangements::getEmptyArrangement (Genre::PopRockDisco));
    // The test requires decrypt to return 0 here before comparing the name and block count with
    // the song the XML was written from.
    ASSERT_EQ (read.decrypt (EncryptedArrangement (ArrangementXml::toKeyFieldText (ArrangementXml::write (song, 120.0, {})))), 0);
    EXPECT_EQ (read.name, song.name);
    EXPECT_EQ (read.blocks.size(), song.blocks.size());
}

TEST_F (ImportExportTest, CommandWordsSwitchTheThemeAndTheDeveloperMode)
{
    // The two themes must differ at this colour index, or the theme checks below could not tell
    // them apart.
    const auto modern = Themes::Modern().getColour (13), normal = Themes::Normal().getColour (13);
    ASSERT_NE (modern, normal);
    const auto before = global().toKey();
    editor->pages.show (Page::import);

    struct Case { const char* word; juce::Colour theme; bool devmode; };

    // Modern answers to its name as well as to the word of old.
    for (const auto& c : { Case { "plovek", modern, false }, Case { "Reset", normal, false }, Case { "modern", modern, false },
                           Case { "normal", normal, false }, Case { "MODERN", modern, false }, Case { "RESET", normal, false },
                           Case { "PLOVEK", modern, false }, Case { "Modern", modern, false },
                           Case { "normal", normal, false }, Case { "quibble", normal, true }, Case { "Quibble", normal, false } })
    {
        SCOPED_TRACE (c.word);
        // The hint is reset before each word, so the command-hint check proves this word set it.
        importBar().setHint (ImportBar::initialHint);
        type (importBar().keyField, c.word);
        press (importBar().keyField, juce::KeyPress::returnKey);

        EXPECT_TRUE (importBar().keyField.isEmpty());
        EXPECT_EQ (importBar().getHint(), juce::String (ImportBar::commandHint));
        EXPECT_EQ (processor->state.local.theme.getColour (13), c.theme);
        EXPECT_EQ (static_cast<bool> (global().getSetting (global().devmode)), c.devmode);
        // A command word never changes the song.
        EXPECT_EQ (global().toKey(), before);
    }

    // Escape empties the field and changes nothing.
    type (importBar().keyField, "plovek");
    press (importBar().keyField, juce::KeyPress::escapeKey);
    EXPECT_TRUE (importBar().keyField.isEmpty());
    // Still Normal, which the last case left behind, so Escape ran no command.
    EXPECT_EQ (processor->state.local.theme.getColour (13), normal);
}

TEST_F (ImportExportTest, ARefusedKeyIsAWarningInTheThemesRedAndOtherHintsStayFaded)
{
    editor->pages.show (Page::import);
    auto& field = importBar().keyField;

    // The most opaque pixel of the empty field's hint: the colour it is drawn in.
    auto hintColour = [&field]
    {
        // Renders the field to an image at scale 1. The default Colour is fully transparent, so
        // any pixel with alpha above 0 replaces it. Because the test is strictly greater, the
        // first pixel at the highest alpha wins.
        const auto image = field.createComponentSnapshot (field.getLocalBounds(), true, 1.0f);
        juce::Colour strongest;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);

        return strongest;
    };

    // Hints other than the warning are drawn in theme colour 0 with alpha 0xA0.
    const auto faded = processor->state.local.theme.getColour (0).withAlpha (static_cast<juce::uint8> (0xA0));

    struct Case { const char* typed; const char* hint; juce::Colour colour; };

    // Invalid, command, then invalid again: the colour must switch to faded and back, so it is set
    // for each hint rather than kept.
    for (const auto& c : { Case { "not a key", ImportBar::invalidKeyHint, processor->state.local.theme.getColour (16) },
                           Case { "quibble", ImportBar::commandHint, faded },
                           Case { "nor this", ImportBar::invalidKeyHint, processor->state.local.theme.getColour (16) } })
    {
        SCOPED_TRACE (c.typed);
        type (field, c.typed);
        click (importBar().confirmButton);
        ASSERT_EQ (importBar().getHint(), juce::String (c.hint));
        // near allows a difference of up to 4 per channel, for the blending that text
        // anti-aliasing gives.
        EXPECT_TRUE (near (hintColour(), c.colour, 4));
    }

    // On the white field, the warning and the faded hints read as text.
    const auto box = processor->state.local.theme.getColour (6);
    // Both the warning colour and the faded hint must reach the text contrast ratio against colour
    // 6, the field's background.
    EXPECT_GE (Contrast::ratio (processor->state.local.theme.getColour (16), box), Contrast::forText);
    EXPECT_GE (Contrast::ratio (faded, box), Contrast::forText);
}

TEST_F (ImportExportTest, TheNameFieldTakesOnlyWhatAKeyCarriesWhole)
{
    editor->pages.show (Page::share);
    auto& field = exportBar().nameField;

    struct Case { const char* typed; const char* kept; };

    // "-" and "!" are dropped and spaces are kept. The 26 letters are cut to 24.
    for (const auto& c : { Case { "Ann-Marie!", "AnnMarie" }, Case { "x y z", "x y z" },
                           Case { "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx" } })
    {
        SCOPED_TRACE (c.typed);
        field.clear();
        deliverMessages();
        type (field, c.typed);
        EXPECT_EQ (field.getText(), c.kept);
        // Every edit is also written to the username setting, and the key display follows it.
        EXPECT_EQ (global().getSetting (global().username).toString(), c.kept);
        EXPECT_EQ (exportBar().keyDisplay.getText(), global().toKey());
    }

    // A name so long that the key has room for a few characters of the user's text.
    const auto base = Arrangement ("", Genre::PopRockDisco, { T::Verse }, std::vector<Length> (Block::numTypes, Length::Eight));
    const auto room = 12;
    // The song name is made just long enough that an empty user name leaves 12 characters of space
    // under the key's maximum length.
    const auto nameLength = Encryption::maxKeyLength - room - base.encryptRAW ({}).length();
    const Arrangement longName (juce::String::repeatedString ("N", nameLength), Genre::PopRockDisco, { T::Verse },
                                std::vector<Length> (Block::numTypes, Length::Eight));
    // The long-named song is loaded under an empty user name, so the name typed next is the only
    // user text in the key.
    processor->state.setArrangement (EncryptedArrangement (longName.encryptRAW ({})));
    ASSERT_EQ (global().current.name.length(), nameLength);

    field.clear();
    deliverMessages();
    type (field, "xxxxxxxxxxxxxxxxxxxxxxxx");
    const auto kept = field.getText();
    EXPECT_GT (kept.length(), 0);
    // Some of the typed name fits, but fewer than 12 characters.
    EXPECT_LT (kept.length(), room);

    type (field, "x");
    // Once the key is full, a further character is refused and the field stays as it was.
    EXPECT_EQ (field.getText(), kept);

    const auto key = global().toKey();
    EXPECT_LE (key.length(), Encryption::maxKeyLength);
    const EncryptedArrangement parsed (key);
    ASSERT_FALSE (parsed.invalid);
    // Part 3 of the parsed key holds the user name in base-10 form, and converting it back gives
    // the kept text. Part 0 holds the song name unchanged.
    EXPECT_EQ (Encryption::fromSetToSet (parsed.parts[3], Encryption::BASE_10, Encryption::BASE_TEXT), kept);
    EXPECT_EQ (parsed.parts[0], longName.name);
}

TEST_F (ImportExportTest, ADraggedPictureIsTheKeyNamedJpegAndGoesAfterFifteenSeconds)
{
    auto& window = exportWindow();
    juce::Array<juce::File> dragged;
    // Replaces the drag-out action with one that records the file, so no real drag to the system
    // is started.
    window.dragOut = [&] (const juce::File& file) { dragged.add (file); };

    // With no picture yet a press starts nothing.
    window.mouseDown (mouseEventOn (window, Mouse::left));
    EXPECT_TRUE (dragged.isEmpty());

    editor->pages.show (Page::share);
    // A stray .jpg and a non-picture file in the cache show what the drag removes and what it
    // keeps.
    Cache::getDirectory().getChildFile ("older.jpg").replaceWithText ("x");
    Cache::getDirectory().getChildFile ("keep.txt").replaceWithText ("x");

    const auto e = mouseEventOn (window, Mouse::left);
    window.mouseDown (e);
    ASSERT_EQ (dragged.size(), 1);
    EXPECT_EQ (dragged[0], Cache::getDirectory().getChildFile (global().toKey() + ".jpg"));
    // Only the current key's picture remains: starting the drag removed older.jpg.
    EXPECT_EQ (jpegsInCache(), juce::StringArray (global().toKey() + ".jpg"));

    const auto written = juce::ImageFileFormat::loadFrom (dragged[0]);
    EXPECT_EQ (written.getWidth(), 2140);
    EXPECT_EQ (written.getHeight(), 280);

    window.mouseUp (e);
    // Releasing the mouse only schedules the cleanup. Its delay is 15 s, and the test calls the
    // timer directly instead of waiting.
    EXPECT_TRUE (window.isCleanUpPending());
    EXPECT_EQ (ExportWindow::cleanUpDelayMs, 15000);

    window.timerCallback();
    EXPECT_TRUE (jpegsInCache().isEmpty());
    EXPECT_FALSE (window.isCleanUpPending());
    // The cleanup removes .jpg files only, so the text file survives.
    EXPECT_TRUE (Cache::getDirectory().getChildFile ("keep.txt").existsAsFile());

    // A press beside the picture starts nothing.
    window.setBounds (window.getBounds().withWidth (window.getArea().getWidth() * 2));
    window.mouseDown (mouseEventAt (window, { 2.0f, 2.0f }, Mouse::left));
    EXPECT_EQ (dragged.size(), 1);
}

TEST_F (ImportExportTest, TheSaveDialogStartsInAFolderThatExists)
{
    editor->pages.show (Page::share);
    std::vector<juce::File> proposals;
    // Records what the dialog would be offered and never calls back, so no file is written.
    exportWindow().chooseImageFile = [&proposals] (const juce::File& proposed, std::function<void (const juce::File&)>)
    {
        proposals.push_back (proposed);
    };

    // A fresh home has none of these, as on many Linux desktops.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto pictures = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    // The preconditions that the first case needs: a new home folder with neither of these
    // folders.
    ASSERT_FALSE (desktop.exists() || pictures.exists());

    struct Case
    {
        bool desktopExists, picturesExist;
        juce::File expected;
    };

    // The dialog prefers the desktop, then the pictures folder, then home. Each case creates or
    // removes both folders before the click.
    for (const auto& c : { Case { false, false, home }, Case { false, true, pictures },
                           Case { true, true, desktop }, Case { true, false, desktop } })
    {
        SCOPED_TRACE (juce::String ("desktop ") + (c.desktopExists ? "yes" : "no") + ", pictures " + (c.picturesExist ? "yes" : "no"));
        ASSERT_TRUE (c.desktopExists ? desktop.createDirectory().wasOk() : desktop.deleteRecursively());
        ASSERT_TRUE (c.picturesExist ? pictures.createDirectory().wasOk() : pictures.deleteRecursively());
        proposals.clear();

        click (exportBar().saveImageButton);

        ASSERT_EQ (proposals.size(), 1u);
        EXPECT_EQ (proposals[0].getParentDirectory(), c.expected);
        // The proposed name is always the key with ".jpg" added.
        EXPECT_EQ (proposals[0].getFileName(), global().toKey() + ".jpg");
    }

    desktop.deleteRecursively();
    pictures.deleteRecursively();
}

TEST_F (ImportExportTest, APictureThatCannotBeWrittenSaysSo)
{
    editor->pages.show (Page::share);
    auto& window = exportWindow();
    auto& hint = editor->topBar.hint;
    std::function<void (const juce::File&)> answer;
    // Keeps the dialog's callback so the test can answer it with any file, including an empty one
    // that stands for Cancel.
    window.chooseImageFile = [&answer] (const juce::File&, std::function<void (const juce::File&)> onChosen) { answer = std::move (onChosen); };

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto taken = home.getChildFile ("Taken.jpg");
    // Creating a file inside Taken.jpg makes Taken.jpg a folder, so writing a picture to that path
    // must fail.
    ASSERT_TRUE (taken.getChildFile ("inside").create().wasOk());

    struct Case
    {
        const char* what;
        juce::File target;
        // An empty message means the hint must stay hidden.
        juce::String message;   // empty: nothing to say
    };

    const Case cases[] {
        { "a folder stands where the file would go", taken, ExportWindow::notWrittenMessage },
        { "a folder that does not exist", home.getChildFile ("Missing").getChildFile ("song.jpg"), ExportWindow::notWrittenMessage },
        { "no picture's name", home.getChildFile ("song.png"), ExportWindow::notJpegMessage },
        { "a cancelled dialog", juce::File(), {} },
        { "a file that can be written", home.getChildFile ("song.jpg"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Hiding the hint and clearing the callback before each click means both checks below are
        // about this case alone.
        hint.hide();
        answer = nullptr;
        click (exportBar().saveImageButton);
        ASSERT_TRUE (answer != nullptr);

        answer (c.target);

        EXPECT_EQ (hint.isVisible(), c.message.isNotEmpty());
        EXPECT_EQ (hint.getText(), c.message);
    }

    EXPECT_TRUE (taken.getChildFile ("inside").existsAsFile());
    EXPECT_TRUE (home.getChildFile ("song.jpg").existsAsFile());
    // A failed save creates neither the missing folder nor a .png file.
    EXPECT_FALSE (home.getChildFile ("Missing").exists() || home.getChildFile ("song.png").exists());

    // A drag whose file cannot be written into the cache folder starts nothing and says so.
    juce::Array<juce::File> dragged;
    window.dragOut = [&dragged] (const juce::File& file) { dragged.add (file); };
    // The drag file's path is turned into a folder with a file inside, so writing the drag picture
    // fails.
    ASSERT_TRUE (window.dragFile().getChildFile ("inside").create().wasOk());
    hint.hide();

    window.mouseDown (mouseEventOn (window, Mouse::left));

    EXPECT_TRUE (dragged.isEmpty());
    // The failed drag reports the same message as a failed save.
    EXPECT_EQ (hint.getText(), juce::String (ExportWindow::notWrittenMessage));
    window.dragFile().deleteRecursively();
    taken.deleteRecursively();
    home.getChildFile ("song.jpg").deleteFile();
}

TEST_F (ImportExportTest, TheSaveDialogsAnswerWritesOnlyJpegPaths)
{
    editor->pages.show (Page::share);
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("velarin-save-test");
    folder.deleteRecursively();
    folder.createDirectory();

    struct Case { const char* name; bool written; };

    // Only a name ending in exactly ".jpg" is written. A .png and a name with ".JPG" before
    // another extension are both refused.
    for (const auto& c : { Case { "song.jpg", true }, Case { "song.png", false }, Case { "song.JPG.txt", false } })
    {
        SCOPED_TRACE (c.name);
        exportWindow().imageFileChosen (folder.getChildFile (c.name));
        EXPECT_EQ (folder.getChildFile (c.name).existsAsFile(), c.written);
    }

    exportWindow().imageFileChosen ({});
    // The empty file, like a cancelled dialog, writes nothing, so only song.jpg is in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    folder.deleteRecursively();
}

TEST_F (ImportExportTest, TheSavedPictureCanBeRevealedWhereNoDragIsTaken)
{
    editor->pages.show (Page::share);
    auto& window = exportWindow();
    juce::File revealed;
    // Replaces the system reveal action with one that records the file.
    window.revealFile = [&revealed] (const juce::File& file) { revealed = file; };

    const auto itemOf = [] (juce::PopupMenu& menu, const juce::String& text) -> const juce::PopupMenu::Item*
    {
        // Finds a menu item by its text. The pointer refers to an item stored in the menu, so it
        // stays usable while that menu exists.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    };

    // Nothing saved yet: nothing to reveal.
    auto before = window.createPictureMenu();
    ASSERT_NE (itemOf (before, "Save Image..."), nullptr);
    ASSERT_NE (itemOf (before, "Reveal"), nullptr);
    EXPECT_FALSE (itemOf (before, "Reveal")->isEnabled);

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("velarin-reveal-test.jpg");
    file.deleteFile();
    // Saving through the dialog's answer also records the file as the last saved picture.
    window.imageFileChosen (file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (window.lastSavedImage(), file);

    auto after = window.createPictureMenu();
    const auto* reveal = itemOf (after, "Reveal");
    ASSERT_NE (reveal, nullptr);
    EXPECT_TRUE (reveal->isEnabled);
    // The enabled Reveal item's action passes the last saved file to revealFile.
    reveal->action();
    EXPECT_EQ (revealed, file);

    // A file moved away since is no longer offered.
    file.deleteFile();
    auto gone = window.createPictureMenu();
    // Reveal is enabled only while the last saved file still exists.
    EXPECT_FALSE (itemOf (gone, "Reveal")->isEnabled);
}
