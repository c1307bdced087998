// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/SettingsMenu.h"
#include "model/ArrangementXml.h"
#include "model/Version.h"
#include "model/XmlPrompt.h"
#include "services/Callbacks.h"

#include "support/StateFixture.h"
#include "editor/Clipboard.h"

#include <gtest/gtest.h>

#include <map>

using namespace Components;

namespace
{
/** The menu as the user reads it: one line per entry, ">" after a submenu, "-" for a separator. */
juce::StringArray outline (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    // Only top-level items are listed. A submenu shows as its name with ">".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? juce::String ("-") : item.text + (item.subMenu != nullptr ? ">" : ""));
    }

    return lines;
}

// The returned pointer points into menu. It is valid only while that menu lives, which is why
// callers keep the built menu in a local.
const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

class SettingsMenuTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // The two windows are made before the context, which takes them. TearDown destroys the
        // three in reverse order, context first.
        about = std::make_unique<AboutWindow> (*state);
        confirmation = std::make_unique<ConfirmationWindow> (*state);
        context = std::make_unique<SettingsMenu::Context> (*state, dawInfo, *about, *confirmation);
        // Each outward action is replaced by a recorder, and the tests read the lists back.
        context->showHint = [this] (const juce::String& text) { hints.add (text); };
        context->openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
        context->openFile = [this] (const juce::File& file) { openedFiles.add (file.getFullPathName()); };
        context->revealFile = [this] (const juce::File& file) { revealedFiles.add (file.getFullPathName()); };
        // The context starts with no feedback address. The feedback test sets one later.
        context->feedbackAddress = {};

        // Each callback counts under its identifier's string, such as "Resize" or "GoToHome". The
        // expected maps in the tests use those names.
        for (const auto* id : { &Callbacks::Global::arrangement, &Callbacks::Global::resize, &Callbacks::Global::goToHome,
                                &Callbacks::Global::goToAbout })
            state->global->callbacks.add (*id, &scope, [this, id] { ++triggered[id->toString()]; });

        for (const auto* id : { &Callbacks::Local::beatResolution, &Callbacks::Local::smoothing })
            state->local.callbacks.add (*id, &scope, [this, id] { ++triggered[id->toString()]; });
    }

    void TearDown() override
    {
        context.reset();
        confirmation.reset();
        about.reset();
        StateFixture::TearDown();
    }

    // Builds the menu with no message.
    juce::PopupMenu menu() { return SettingsMenu::build (*context, {}, false); }

    /** Runs the action of item in submenu (or of the top-level item when submenu is empty). */
    void choose (const juce::String& submenu, const juce::String& item)
    {
        // m keeps the menu alive while entry, a pointer into it, is used.
        const auto m = menu();
        const auto* entry = find (m, submenu.isEmpty() ? item : submenu);
        // An ASSERT failing inside this helper returns from the helper only. The calling test goes
        // on and reports the failure.
        ASSERT_NE (entry, nullptr) << submenu << " " << item;

        if (submenu.isNotEmpty())
        {
            ASSERT_NE (entry->subMenu, nullptr);
            entry = find (*entry->subMenu, item);
            ASSERT_NE (entry, nullptr) << item;
        }

        ASSERT_TRUE (entry->action);
        entry->action();
    }

    juce::StringArray ticked (const juce::String& submenu)
    {
        juce::StringArray names;
        const auto m = menu();

        // A missing submenu yields an empty list, which fails any case expecting a tick.
        if (const auto* entry = find (m, submenu); entry != nullptr && entry->subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*entry->subMenu); it.next();)
                if (it.getItem().isTicked)
                    names.add (it.getItem().text);

        return names;
    }

    void resetValues()
    {
        // Clearing the settings' values makes getSetting fall back to defaults. The other three
        // values live outside the settings and are reset one by one.
        static_cast<juce::NamedValueSet&> (state->global->settings).clear();
        state->global->posOffset = 0.0;
        state->local.beatResolution = Local::State::defaultBeatResolution;
        state->local.smooth = Local::State::defaultSmoothing;
    }

    juce::var setting (const juce::Identifier& key) const { return state->global->getSetting (key); }

    DawInfo dawInfo;
    std::unique_ptr<AboutWindow> about;
    std::unique_ptr<ConfirmationWindow> confirmation;
    std::unique_ptr<SettingsMenu::Context> context;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    std::map<juce::String, int> triggered;
    juce::StringArray hints, openedUrls, openedFiles, revealedFiles;
};
} // namespace

TEST_F (SettingsMenuTest, EntriesInOrderWithAndWithoutDeveloperModeAndMessage)
{
    // The developer block goes between these entries and the closing block, and appears only with
    // devmode on.
    const juce::StringArray settings { "About", "-", "Scale>", "UI Sync>", "Color Coded Buildings>", "Show Help Texts>",
                                       "DAW Start Position>", "Bars Follow Host Meter", "Part Mutes Resolution>", "New Tracks Muted>",
                                       "Guide Track>", "Mute Smoothing>", "XML Copy" };
    const juce::StringArray developer { "-", "Clear Cache", "Open Cache Folder", "Copy Hard Code", "Copy XML Prompt" };
    const juce::StringArray end { "-", "User Manual", "Send Feedback" };

    auto expected = settings;
    expected.addArray (end);
    EXPECT_EQ (outline (menu()), expected);

    state->global->setSetting (state->global->devmode, true);
    expected = settings;
    expected.addArray (developer);
    expected.addArray (end);
    EXPECT_EQ (outline (menu()), expected);

    // A message adds itself and a separator above everything else.
    const auto withMessage = SettingsMenu::build (*context, { "Hello", {} }, true);
    expected.insert (0, "-");
    expected.insert (0, "Message");
    EXPECT_EQ (outline (withMessage), expected);
    EXPECT_EQ (find (withMessage, "Message")->itemID, SettingsMenu::messageItemId);
    EXPECT_NE (find (withMessage, "Message")->customComponent, nullptr);

    // Every entry and every item of a submenu is enabled.
    for (juce::PopupMenu::MenuItemIterator it (withMessage, true); it.next();)
        EXPECT_TRUE (it.getItem().isEnabled || it.getItem().isSeparator) << it.getItem().text;
}

TEST_F (SettingsMenuTest, TicksFollowTheCurrentValues)
{
    struct Case
    {
        const char* what;
        std::function<void (State&)> setUp;
        juce::String submenu;
        juce::StringArray ticked;
    };

    using Key = const juce::Identifier Global::State::*;
    // Makes a setup step that writes one setting, chosen by pointer to its identifier member.
    const auto set = [] (Key key, juce::var value)
    {
        return [key, value] (State& s) { s.global->setSetting ((*s.global).*key, value); };
    };

    // Only values equal to a preset tick anything: scale 1.1, start position 3 and an upper-case
    // guide name tick nothing. FREE is stored as the float 0.001 widened to double, so the exact
    // comparison matches.
    const std::vector<Case> cases {
        { "default scale", {}, "Scale", { "M" } },
        { "scale 1.5", set (&Global::State::scale, 1.5), "Scale", { "XL" } },
        { "scale outside the presets", set (&Global::State::scale, 1.1), "Scale", {} },
        { "sync by default", {}, "UI Sync", { "On" } },
        { "sync off", set (&Global::State::guisync, false), "UI Sync", { "Off" } },
        { "colour coding by default", {}, "Color Coded Buildings", { "Off" } },
        { "help by default", {}, "Show Help Texts", { "On" } },
        { "start position by default", {}, "DAW Start Position", { "0" } },
        { "start position 16", [] (State& s) { s.global->posOffset = 16.0; }, "DAW Start Position", { "16" } },
        { "start position 3", [] (State& s) { s.global->posOffset = 3.0; }, "DAW Start Position", {} },
        { "resolution by default", {}, "Part Mutes Resolution", { "1/1" } },
        { "resolution free", [] (State& s) { s.local.beatResolution = static_cast<double> (0.001f); }, "Part Mutes Resolution", { "FREE" } },
        { "new tracks by default", {}, "New Tracks Muted", { "Off" } },
        { "guide by default", {}, "Guide Track", { "Midi Filled" } },
        { "guide wav2", set (&Global::State::guide, "wav2"), "Guide Track", { "Audio Half" } },
        { "guide compared with case", set (&Global::State::guide, "MIDI1"), "Guide Track", {} },
        { "smoothing by default", {}, "Mute Smoothing", { "Balanced (1 ms)" } },
        { "smoothing 10 ms", [] (State& s) { s.local.smooth = 0.01; }, "Mute Smoothing", { "Slower (10 ms)" } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from defaults, so no case's setup leaks into the next.
        resetValues();

        if (c.setUp)
            c.setUp (*state);

        EXPECT_EQ (ticked (c.submenu), c.ticked) << c.what;
    }
}

TEST_F (SettingsMenuTest, EachChoiceWritesItsValueAndAnnouncesIt)
{
    struct Case
    {
        juce::String submenu, item;
        std::function<juce::var (State&)> read;
        juce::var expected;
        juce::String callback; // empty: none
    };

    const auto settingOf = [] (const char* key) { return [key] (State& s) { return s.global->getSetting (key); }; };
    const auto posOffset = [] (State& s) { return juce::var (s.global->posOffset.load()); };
    const auto resolution = [] (State& s) { return juce::var (s.local.beatResolution.load()); };
    const auto smoothing = [] (State& s) { return juce::var (s.local.smooth.load()); };

    // The cases run in order on one state without resetting. UI Sync On follows Off, and Color
    // Coded Off follows On. The GoToHome and Arrangement triggers are expected even where the
    // value does not change.
    const std::vector<Case> cases {
        { "Scale", "S", settingOf ("scale"), 0.75, "Resize" },
        { "Scale", "XL", settingOf ("scale"), 1.5, "Resize" },
        { "UI Sync", "Off", settingOf ("guisync"), false, "" },
        { "UI Sync", "On", settingOf ("guisync"), true, "GoToHome" }, // even though it was on
        { "Color Coded Buildings", "On", settingOf ("colorcoded"), true, "Arrangement" },
        { "Color Coded Buildings", "Off", settingOf ("colorcoded"), false, "Arrangement" }, // unchanged value
        { "Show Help Texts", "Off", settingOf ("showhelp"), false, "" },
        { "DAW Start Position", "32", posOffset, 32.0, "" },
        { "Part Mutes Resolution", "FREE", resolution, static_cast<double> (0.001f), "BeatRes" },
        { "Part Mutes Resolution", "1/4", resolution, 0.25, "BeatRes" },
        { "New Tracks Muted", "On", settingOf ("initmute"), true, "" },
        { "Guide Track", "Audio Full", settingOf ("guide"), "wav1", "" },
        { "Guide Track", "Midi Outline", settingOf ("guide"), "midi2", "" },
        { "Mute Smoothing", "Instant (0 ms)", smoothing, 0.0, "Smoothing" },
        { "Mute Smoothing", "Fast (0.5 ms)", smoothing, 0.0005, "Smoothing" },
    };

    for (const auto& c : cases)
    {
        // Only the triggers caused by this one choice are compared.
        triggered.clear();
        choose (c.submenu, c.item);

        const auto what = c.submenu + " " + c.item;
        EXPECT_EQ (c.read (*state), c.expected) << what;
        // Choosing an item must also tick it in a freshly built menu.
        EXPECT_TRUE (ticked (c.submenu).contains (c.item)) << what;

        std::map<juce::String, int> expectedCalls;

        if (c.callback.isNotEmpty())
            expectedCalls[c.callback] = 1;

        // Exactly the named callback fires, once, or none at all.
        EXPECT_EQ (triggered, expectedCalls) << what;
    }
}

TEST_F (SettingsMenuTest, BarsFollowHostMeterIsATickedSwitchKeptInTheSettings)
{
    const auto isTicked = [this]
    {
        const auto m = menu();
        const auto* entry = find (m, "Bars Follow Host Meter");
        return entry != nullptr && entry->isTicked;
    };

    auto& global = *state->global;
    EXPECT_FALSE (global.barsFollowHostMeter);
    EXPECT_FALSE (isTicked());

    for (const bool expected : { true, false })
    {
        // Each choice flips the switch. It writes both the flag and the hostmeter setting, and the
        // tick follows the flag.
        choose ({}, "Bars Follow Host Meter");
        EXPECT_EQ (global.barsFollowHostMeter.load(), expected);
        EXPECT_EQ (global.getSetting (global.hostmeter), juce::var (expected));
        EXPECT_EQ (isTicked(), expected);
    }

    // A project that follows the host's meter ticks it, whatever the settings say.
    global.barsFollowHostMeter = true;
    EXPECT_TRUE (isTicked());
}

TEST_F (SettingsMenuTest, AboutFollowsTheSyncSetting)
{
    // With UI Sync on, About triggers GoToAbout and leaves the window hidden.
    choose ({}, "About");
    EXPECT_EQ (triggered["GoToAbout"], 1);
    EXPECT_FALSE (about->isVisible());

    state->global->setSetting (state->global->guisync, false);
    choose ({}, "About");
    EXPECT_EQ (triggered["GoToAbout"], 1);
    // With sync off, the window itself opens and no further GoToAbout is triggered.
    EXPECT_TRUE (about->isVisible());
}

TEST_F (SettingsMenuTest, RepliesGiveMessageAndLink)
{
    struct Case
    {
        juce::String reply, message, link;
    };

    // A reply counts only with a response root, whose tag case does not matter. Otherwise, as with
    // broken XML, the whole reply is the text. A link without a message keeps the raw reply as
    // text, and an empty message gives empty text.
    const std::vector<Case> cases {
        { "", "", "" },
        { "plain words", "plain words", "" },
        { "<response><message>New version</message><link>https://x.example/a</link></response>", "New version", "https://x.example/a" },
        { "<RESPONSE><message>Hi</message></RESPONSE>", "Hi", "" },
        { "<response><link>https://x.example/b</link></response>", "<response><link>https://x.example/b</link></response>", "https://x.example/b" },
        { "<response><message></message></response>", "", "" },
        { "<other><message>Hi</message><link>l</link></other>", "<other><message>Hi</message><link>l</link></other>", "" },
        { "<response><message>broken", "<response><message>broken", "" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = SettingsMenu::parseReply (c.reply);
        EXPECT_EQ (parsed.text, c.message) << c.reply;
        EXPECT_EQ (parsed.link, c.link) << c.reply;

        // An empty message adds neither the item nor its separator.
        EXPECT_EQ (outline (SettingsMenu::build (*context, parsed, true))[0], c.message.isEmpty() ? "About" : "Message") << c.reply;
    }
}

TEST_F (SettingsMenuTest, HardCodeOfAnArrangement)
{
    const std::vector<Length> lengths (Block::numTypes, Length::Eight);
    const auto lengthList = juce::String::repeatedString ("Length::Eight, ", Block::numTypes);

    // Each length is followed by ", " inside braces. The block list puts each type on its own
    // tab-indented line ending in a comma.
    const Arrangement empty ("Quiet", Genre::RBHipHop, {}, lengths);
    EXPECT_EQ (SettingsMenu::hardCode (empty),
               "Arrangement(\"Quiet\", Genre::RBHipHop,\n{\n},\n{ " + lengthList + "}),\n");

    const Arrangement two ("Two \"Q\"", Genre::PopRockDisco, { Block::Type::Intro, Block::Type::Chorus }, lengths);
    // The name goes between quotes as it stands, inner quotes included.
    EXPECT_EQ (SettingsMenu::hardCode (two),
               "Arrangement(\"Two \"Q\"\", Genre::PopRockDisco,\n{\n\tBlock::Type::Intro,\n\tBlock::Type::Chorus,\n},\n{ "
                   + lengthList + "}),\n");
}

TEST_F (SettingsMenuTest, CopyActionsReachTheClipboard)
{
    // Developer mode is on so the two developer copy entries exist. The BPM of 97 must reach the
    // XML.
    state->global->setSetting (state->global->devmode, true);
    dawInfo.bpm = 97.0;

    struct Case
    {
        juce::String item, expected;
    };

    const std::vector<Case> cases {
        { "XML Copy", ArrangementXml::write (state->global->current, 97.0, state->getBlockNames()) },
        { "Copy Hard Code", SettingsMenu::hardCode (state->global->current) },
        { "Copy XML Prompt", ArrangementXml::XML_Prompt },
    };

    for (const auto& c : cases)
    {
        // Putting "before" in the clipboard first makes a copy that never happens show as a
        // mismatch.
        Clipboard::copy ("before");
        choose ({}, c.item);
        EXPECT_EQ (Clipboard::paste(), c.expected) << c.item;
    }

    EXPECT_TRUE (cases[0].expected.contains ("BPM=\"97"));
}

TEST_F (SettingsMenuTest, FeedbackIsCopiedAndToldWithoutAnAddressAndMailedWithOne)
{
    Clipboard::copy ("before");
    choose ({}, "Send Feedback");

    // Without an address, the feedback report goes to the clipboard. It carries version, host,
    // system and the current song's key, and one hint mentions the clipboard.
    const auto report = Clipboard::paste();
    EXPECT_TRUE (report.contains ("Version: " + juce::String (programVersion)));
    EXPECT_TRUE (report.contains (juce::String ("Host: ") + juce::PluginHostType().getHostDescription()));
    EXPECT_TRUE (report.contains ("System: " + juce::SystemStats::getOperatingSystemName()));
    EXPECT_TRUE (report.contains ("Key: " + state->global->toKey()));
    EXPECT_EQ (hints.size(), 1);
    EXPECT_TRUE (hints[0].contains ("clipboard"));
    EXPECT_TRUE (openedUrls.isEmpty());

    context->feedbackAddress = "bugs@velarin.example";
    Clipboard::copy ("before");
    choose ({}, "Send Feedback");

    ASSERT_EQ (openedUrls.size(), 1);
    // With an address, a mailto URL carrying the escaped key is opened instead. The clipboard and
    // hints stay untouched.
    EXPECT_TRUE (openedUrls[0].startsWith ("mailto:bugs@velarin.example?"));
    EXPECT_TRUE (openedUrls[0].contains (juce::URL::addEscapeChars (state->global->toKey(), true)));
    EXPECT_EQ (Clipboard::paste(), "before");
    EXPECT_EQ (hints.size(), 1);
}

TEST_F (SettingsMenuTest, ManualOpensTheCopyThatShipsWithThePlugIn)
{
    choose ({}, "User Manual");

    ASSERT_EQ (openedFiles.size(), 1);
    const juce::File manual (openedFiles[0]);
    // The manual is opened as a file in the cache directory, not as a URL, and must have content.
    EXPECT_EQ (manual, Cache::getDirectory().getChildFile (AboutWindow::manualFileName));
    EXPECT_TRUE (manual.loadFileAsString().isNotEmpty());
    EXPECT_TRUE (openedUrls.isEmpty());
}

TEST_F (SettingsMenuTest, ClearCacheAsksThenForgetsSettingsAndSavedArrangements)
{
    auto& g = *state->global;
    g.setSetting (g.devmode, true);
    g.setSetting (g.scale, 1.25);
    // Saving first puts a settings file on disk, so the later check can see it removed.
    ASSERT_TRUE (g.settings.save());

    Arrangement mine ("Mine", Genre::Ambient, { Block::Type::Verse }, std::vector<Length> (Block::numTypes, Length::Four));
    // The keys present before the save form the included set that clearing must return to.
    const auto included = g.storage.getKeys();
    const auto key = mine.encryptRAW ("me");
    g.saveArrangement (EncryptedArrangement (key));
    ASSERT_EQ (g.storage.getKeys().size(), included.size() + 1);
    ASSERT_TRUE (g.storage.save());

    choose ({}, "Clear Cache");

    // Nothing is lost before the user confirms.
    EXPECT_TRUE (confirmation->isVisible());
    // Choosing Clear Cache only shows the confirmation. The extra arrangement and the scale of
    // 1.25 must survive until confirmed.
    EXPECT_EQ (g.storage.getKeys().size(), included.size() + 1);
    EXPECT_EQ (static_cast<double> (g.getSetting (g.scale)), 1.25);

    // Confirming clicks the button directly, as the user's click would.
    confirmation->confirmButton.onClick();

    // The settings are gone from memory and disk; the store holds the included arrangements again.
    EXPECT_FALSE (g.settings.file.existsAsFile());
    EXPECT_EQ (static_cast<double> (g.getSetting (g.scale)), 1.0);
    EXPECT_FALSE (static_cast<bool> (g.getSetting (g.devmode)));
    EXPECT_EQ (g.storage.getKeys(), included);
    EXPECT_EQ (g.library.size(), included.size());
    // Clearing triggers Arrangement once, so views reload the emptied library.
    EXPECT_EQ (triggered["Arrangement"], 1);
}

TEST_F (SettingsMenuTest, OpenCacheFolderRevealsTheArrangementStore)
{
    state->global->setSetting (state->global->devmode, true);
    ASSERT_TRUE (state->global->storage.save());

    choose ({}, "Open Cache Folder");
    // The revealed path is exactly the arrangement store's file, saved first so that it exists.
    EXPECT_EQ (revealedFiles, juce::StringArray (state->global->storage.file.getFullPathName()));
}
