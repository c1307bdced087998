// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ProjectState.h"

#include "ProcessorFixture.h"
#include "services/Callbacks.h"

#include <atomic>
#include <thread>

using T = Block::Type;

namespace
{
// Adds save and restore through the host-facing calls, and a state differing from the default in
// both the song-wide part and the instance's own part.
class ProjectStateTest : public ProcessorFixture
{
protected:
    // getStateInformation fills the block as a host would receive it.
    juce::MemoryBlock save (VelarinAudioProcessor& p) const
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    static void restore (VelarinAudioProcessor& p, const juce::MemoryBlock& chunk)
    {
        p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    // Gives the instance a state that differs from a fresh one everywhere.
    void customise()
    {
        // The song, theme and options live in the global part shared by instances; masks, view
        // settings and smoothing live in this instance's local part.
        auto& global = processor->state.global.get();
        global.setArrangement (*Arrangement ("Saved Song", Genre::JazzBlues, { T::Intro, T::Chorus, T::Outro },
                                             std::vector<Length> (8, Length::Twelve)).encrypt());
        processor->state.setTheme (savedTheme);
        global.sendMidi = true;
        global.singleNote = true;
        global.posOffset = 2.0;
        global.editorWidth = 1234.5f;

        auto& local = processor->state.local;
        local.setMuteMask (T::Chorus, { false, 2, 10, 12 });
        // The whole-song mask is written directly with store rather than through setMuteMask.
        local.bigMuteMask.store ({ false, 3, 30, 36 });
        local.collapsed = true;
        local.beatResolution = 0.25;
        local.smooth = 0.005;
    }

    /** Modern with two more hue-shifted slots, one of them in a colour of its own. */
    static Theme makeSavedTheme()
    {
        // Modern is the base; slot 3 gets a colour of its own and is flagged for hue shifting, and
        // slot 29 is flagged too.
        Theme theme = Themes::Modern();
        const juce::Colour own { 0xC03366CCu };
        theme.colours[3] = { true, own, own };
        theme.colours[29].hueShift = true;
        return theme;
    }

    const Theme savedTheme = makeSavedTheme();
};
} // namespace

// A chunk is four header bytes, a four-byte little-endian length, the XML, then one zero byte: a
// 1009-byte chunk holds 1000 bytes of XML from byte 8, so the length reads size minus 9.
TEST_F (ProjectStateTest, ChunkLayout)
{
    const auto chunk = save (*processor);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String::toHexString (bytes, 4, 1), "56 43 32 21");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const juce::String xml (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), chunk.getSize() - 9);
    EXPECT_TRUE (xml.startsWith ("<?xml"));
    // The XML is written without line breaks.
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));

    const auto root = juce::parseXML (xml);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("VelarinState"));
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_TRUE (root->getChildElement (0)->hasTagName ("Global"));
    EXPECT_TRUE (root->getChildElement (1)->hasTagName ("Local"));

    // Attribute order is fixed: key first, width at index 4, modified at index 5; the theme holds
    // 31 child elements.
    const auto* global = root->getChildElement (0);
    EXPECT_EQ (global->getAttributeName (0), "key");
    EXPECT_EQ (global->getAttributeName (4), "width");
    EXPECT_EQ (global->getAttributeName (5), "modified");
    EXPECT_EQ (global->getChildByName ("theme")->getNumChildElements(), 31);
}

// Two saves of one state give the same bytes, and restoring a chunk then saving gives that chunk
// back.
TEST_F (ProjectStateTest, SavingIsStable)
{
    customise();
    const auto first = save (*processor);
    EXPECT_EQ (save (*processor), first);

    restore (*processor, first);
    EXPECT_EQ (save (*processor), first);
}

// An instance that is alone in a new process takes both the song-wide and its own part from the
// chunk, and the arrangement callback fires exactly once.
TEST_F (ProjectStateTest, ALoneInstanceRestoresEverything)
{
    customise();
    processor->state.local.hue = 0.25f;
    const auto chunk = save (*processor);

    // The cache directory is emptied so nothing left by the earlier instance can supply restored
    // values.
    processor.reset(); // a new process opens the project
    Cache::getDirectory().deleteRecursively();
    processor = std::make_unique<VelarinAudioProcessor>();

    int arrangementCallbacks = 0;
    // The callback is registered under scope and counts arrangement notifications raised by the
    // restore.
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    processor->state.global->callbacks.add (Callbacks::Global::arrangement, &scope, [&] { ++arrangementCallbacks; });

    restore (*processor, chunk);

    const auto& global = processor->state.global.get();
    EXPECT_EQ (global.current.name, "Saved Song");
    EXPECT_EQ (global.genre, Genre::JazzBlues);

    // The process theme comes back slot by slot, hue-shift flags included;
    // the instance's copy of it is turned by the instance's hue where flagged.
    ASSERT_EQ (global.theme.colours.size(), savedTheme.colours.size());
    ASSERT_EQ (processor->state.local.theme.colours.size(), savedTheme.colours.size());

    for (size_t i = 0; i < savedTheme.colours.size(); ++i)
    {
        const auto& saved = savedTheme.colours[i];
        const auto& process = global.theme.colours[i];
        const auto& instance = processor->state.local.theme.colours[i];

        EXPECT_EQ (process.colour, saved.baseColour) << i;
        EXPECT_EQ (process.hueShift, saved.hueShift) << i;
        EXPECT_EQ (instance.hueShift, saved.hueShift) << i;
        // Where a slot is flagged, the instance's colour is the base colour rotated by the
        // instance's hue of 0.25; otherwise it is the base colour.
        EXPECT_EQ (instance.colour, saved.hueShift ? saved.baseColour.withRotatedHue (0.25f) : saved.baseColour) << i;
    }

    // Slot 3 is flagged, so the instance's copy differs from the saved colour.
    EXPECT_NE (processor->state.local.theme.colours[3].colour, savedTheme.colours[3].colour);
    EXPECT_TRUE (global.sendMidi);
    EXPECT_TRUE (global.singleNote);
    EXPECT_EQ (global.posOffset.load(), 2.0);
    EXPECT_EQ (global.editorWidth, 1234.5f);

    const auto& local = processor->state.local;
    EXPECT_EQ (local.getMuteMask (T::Chorus), (MuteMask { false, 2, 10, 12 }));
    EXPECT_EQ (local.bigMuteMask.load(), (MuteMask { false, 3, 30, 36 }));
    EXPECT_TRUE (local.collapsed);
    EXPECT_EQ (local.beatResolution.load(), 0.25);
    EXPECT_EQ (local.smooth.load(), 0.005);
    EXPECT_EQ (local.hue, 0.25f);
    EXPECT_EQ (arrangementCallbacks, 1);
}

// The hostMeter attribute is written as "1" when bars follow the host's meter; a chunk without it
// reads as false.
TEST_F (ProjectStateTest, BarsFollowingTheHostsMeterComeBackWithTheProjectAndOlderProjectsKeepFourQuarterNotes)
{
    processor->state.global->barsFollowHostMeter = true;
    const auto chunk = save (*processor);
    const auto xml = HostHarness::chunkToXml (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("Global")->getStringAttribute ("hostMeter"), "1");

    // A project saved before the setting existed has no such attribute.
    auto older = *xml;
    older.getChildByName ("Global")->removeAttribute ("hostMeter");
    restore (*processor, HostHarness::xmlToChunk (older));
    EXPECT_FALSE (processor->state.global->barsFollowHostMeter);

    restore (*processor, chunk);
    EXPECT_TRUE (processor->state.global->barsFollowHostMeter);
}

// For each built-in theme, a reopened project shows that theme's base colours once useBaseColours
// is set, and keeps the theme's name.
TEST_F (ProjectStateTest, AReopenedProjectShowsTheBaseColoursOfItsTheme)
{
    for (const auto& builtIn : { Theme (Themes::Normal()), Theme (Themes::Modern()) })
    {
        SCOPED_TRACE (builtIn.name);
        processor->state.setTheme (builtIn);
        const auto chunk = save (*processor);

        processor.reset(); // a new process opens the project
        Cache::getDirectory().deleteRecursively();
        processor = std::make_unique<VelarinAudioProcessor>();
        restore (*processor, chunk);

        // A shift-click on the palette shows the base colours: those of the theme saved.
        auto& theme = processor->state.local.theme;
        theme.useBaseColours = true;

        for (int slot = 0; slot < Theme::numSlots; ++slot)
            EXPECT_EQ (theme.getColour (slot), builtIn.baseColours[static_cast<size_t> (slot)].colour) << slot;

        EXPECT_EQ (processor->state.global->theme.name, builtIn.name);
    }
}

// A second instance made while another lives restores only its local part; the song, theme and
// position offset set afterwards in the global part stay as they are.
TEST_F (ProjectStateTest, ALaterInstanceRestoresOnlyItsOwnPart)
{
    customise();
    const auto chunk = save (*processor);

    // The song-wide settings the project had before this instance is restored.
    auto& global = processor->state.global.get();
    global.setArrangement (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypt());
    processor->state.setTheme (Themes::Normal());
    global.posOffset = 0.0;

    VelarinAudioProcessor second;
    restore (second, chunk);

    EXPECT_EQ (global.current.name, "Empty");
    EXPECT_EQ (global.theme.name, "Normal");
    EXPECT_EQ (global.posOffset.load(), 0.0);
    EXPECT_EQ (second.state.local.getMuteMask (T::Chorus), (MuteMask { false, 2, 10, 12 }));
    EXPECT_TRUE (second.state.local.collapsed);
}

// Without a key the arrangement is kept, yet other song-wide values such as posOffset are still
// taken from the chunk.
TEST_F (ProjectStateTest, AChunkWithoutAKeyKeepsTheArrangement)
{
    customise();
    auto tree = ProjectState::createTree (processor->state);
    tree.getChildWithName ("Global").removeProperty ("key", nullptr);
    tree.getChildWithName ("Global").setProperty ("posOffset", 8.0, nullptr);

    processor->state.global->setArrangement (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypt());
    ASSERT_TRUE (ProjectState::restoreTree (processor->state, tree));

    EXPECT_EQ (processor->state.global->current.name, "Empty");
    EXPECT_EQ (processor->state.global->posOffset.load(), 8.0);
}

TEST_F (ProjectStateTest, ColoursComeBackAsBytes)
{
    auto tree = ProjectState::createTree (processor->state);
    auto colour = tree.getChildWithName ("Global").getChildWithName ("theme").getChildWithName ("Color3");
    colour.setProperty ("r", 1.0, nullptr);
    colour.setProperty ("g", 0.5, nullptr);
    colour.setProperty ("b", 0.0, nullptr);
    colour.setProperty ("a", 1.0, nullptr);

    ASSERT_TRUE (ProjectState::restoreTree (processor->state, tree));
    EXPECT_EQ (processor->state.global->theme.colours[3].colour, juce::Colour (static_cast<juce::uint8> (255), static_cast<juce::uint8> (128), static_cast<juce::uint8> (0), static_cast<juce::uint8> (255)));
}

// Values that are NaN, infinite or negative come back repaired: posOffset and width to 0,
// BeatResolution to 1, smoothing and whole-song length to non-negative, and a NaN end in MuteMask0
// (the Verse mask) to a finite value.
TEST_F (ProjectStateTest, NumbersAChunkCannotBeTrustedWithAreRepaired)
{
    auto tree = ProjectState::createTree (processor->state);
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    tree.getChildWithName ("Global").setProperty ("posOffset", nan, nullptr);
    tree.getChildWithName ("Global").setProperty ("width", -std::numeric_limits<double>::infinity(), nullptr);
    auto local = tree.getChildWithName ("Local");
    local.setProperty ("smooth", -1.0, nullptr);
    local.setProperty ("BeatResolution", nan, nullptr);
    local.getChildWithName ("MuteMask0").setProperty ("end", nan, nullptr);
    local.getChildWithName ("BigMuteMask").setProperty ("length", -5.0, nullptr);

    ASSERT_TRUE (ProjectState::restoreTree (processor->state, tree));

    const auto& state = processor->state;
    EXPECT_EQ (state.global->posOffset.load(), 0.0);
    EXPECT_EQ (state.global->editorWidth, 0.0f);
    EXPECT_GE (state.local.smooth.load(), 0.0);
    EXPECT_EQ (state.local.beatResolution.load(), 1.0);
    EXPECT_TRUE (std::isfinite (state.local.getMuteMask (T::Verse).end));
    EXPECT_GE (state.local.bigMuteMask.load().length, 0.0);
}

// Strings the framework's number reader cannot parse read as absent and give defaults; a long
// mantissa with no exponent, as in the whole-song length, is read in full.
TEST_F (ProjectStateTest, NumbersTheFrameworkCannotReadSafelyReadAsAbsent)
{
    // Its reader overflows an int on an exponent of ten digits, and in
    // negating an integer of as many; every other number comes back.
    auto tree = ProjectState::createTree (processor->state);
    auto global = tree.getChildWithName ("Global");
    auto local = tree.getChildWithName ("Local");
    // Twenty zeros before the exponent's 1 give 3e1, so posOffset comes back as 30.
    global.setProperty ("posOffset", "3e0000000000000000001", nullptr);
    global.setProperty ("width", "1e2352943710", nullptr);
    global.setProperty ("sendMidi", "-2147483648", nullptr);
    local.setProperty ("smooth", "0.25E-12345678901", nullptr);
    local.setProperty ("NumBlocks", "-0004294967296", nullptr);
    local.getChildWithName ("BigMuteMask").setProperty ("length", "12345678901234567890.5", nullptr);

    juce::MemoryBlock chunk;
    // copyXmlToBinary wraps the tree in the same chunk format a host hands back.
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), chunk);
    restore (*processor, chunk);

    const auto& state = processor->state;
    EXPECT_EQ (state.global->posOffset.load(), 30.0); // leading zeros of an exponent are no digits
    EXPECT_EQ (state.global->editorWidth, 0.0f);
    EXPECT_FALSE (state.global->sendMidi);
    EXPECT_EQ (state.local.smooth.load(), 0.0);
    EXPECT_EQ (state.local.getMuteMask (T::Chorus), MuteMask {});
    EXPECT_EQ (state.local.bigMuteMask.load().length, 12345678901234567890.5);
}

// Any chunk that is not a complete, well-formed one of this processor's format leaves every value
// as it was and raises no arrangement callback.
TEST_F (ProjectStateTest, AnythingButAChunkOfOursChangesNothing)
{
    customise();
    const auto good = save (*processor);
    const auto before = ProjectState::createTree (processor->state).toXmlString();

    int arrangementCallbacks = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    processor->state.global->callbacks.add (Callbacks::Global::arrangement, &scope, [&] { ++arrangementCallbacks; });

    // chunkOf builds a chunk with a chosen header and the length field set to the XML's UTF-8 byte
    // count, followed by the closing zero byte.
    auto chunkOf = [] (const juce::String& xml, juce::uint32 magic = 0x21324356)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
        out << xml;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // The length field, bytes 4 to 7, is overwritten with zeros.
    juce::MemoryBlock zeroLength (good);
    zeroLength.copyFrom ("\0\0\0\0", 4, 4);

    juce::Random random (3);
    // Three MiB of random bytes.
    juce::MemoryBlock noise (3 * 1024 * 1024);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // The good chunk's header and length field followed by random bytes, so the length no longer
    // describes what follows.
    juce::MemoryBlock noiseAfterMagic (noise);
    noiseAfterMagic.copyFrom (good.getData(), 0, 8);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "zero length", zeroLength },
        { "another magic", chunkOf ("<VelarinState/>", 0x12345678) },
        { "not XML", chunkOf ("hello") },
        { "another root", chunkOf ("<Other><Global/><Local/></Other>") },
        { "no Local", chunkOf ("<VelarinState><Global key=\"x\"/></VelarinState>") },
        { "entity bomb", chunkOf ("<!DOCTYPE a [<!ENTITY a \"&a;&a;\">]><VelarinState><Global/><Local/></VelarinState>") },
        { "deep nesting", chunkOf (juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000)) },
        { "noise", noise },
        { "noise after the header", noiseAfterMagic },
    };

    for (const auto& [what, chunk] : cases)
    {
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        EXPECT_EQ (ProjectState::createTree (processor->state).toXmlString(), before) << what;
    }

    EXPECT_EQ (arrangementCallbacks, 0);
}

// The restored song and settings still come from such a chunk, and saving afterwards gives the
// well-formed chunk back.
TEST_F (ProjectStateTest, AChunkEndingInsideACharacterIsReadNoFurther)
{
    // The XML runs to the very end of the host's bytes, without the zero byte,
    // and stops half-way through a three-byte character: the decoder must not
    // read on past the chunk (a sanitizer build catches it if it does).
    customise();
    const auto good = save (*processor);
    // The trailing zero is dropped and two bytes of a three-byte character are appended.
    juce::MemoryBlock chunk (good.getData(), good.getSize() - 1);
    chunk.append ("\xe2\x82", 2);
    // The length field is rewritten in little-endian order on any machine, to cover everything
    // after the 8-byte header.
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (chunk.getSize() - 8));
    chunk.copyFrom (&length, 4, sizeof (length));

    processor->state.global->setArrangement (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypt());
    restore (*processor, chunk);

    EXPECT_EQ (processor->state.global->current.name, "Saved Song");
    EXPECT_EQ (save (*processor), good);
}

// A restore on another thread is complete when it returns, while the arrangement callback is
// posted to the message thread and runs once the dispatch loop turns.
TEST_F (ProjectStateTest, ARestoreFromAHostThreadIsInPlaceWhenItReturns)
{
    customise();
    const auto chunk = save (*processor);

    processor.reset();
    Cache::getDirectory().deleteRecursively();
    processor = std::make_unique<VelarinAudioProcessor>();

    std::atomic<int> calledBackOnMessageThread { 0 }, calledBackElsewhere { 0 };
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    processor->state.global->callbacks.add (Callbacks::Global::arrangement, &scope, [&]
    {
        // Counts on which thread each arrangement notification arrives.
        ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? calledBackOnMessageThread
                                                                          : calledBackElsewhere);
    });

    // The host's message thread (the test's) waits for its worker, which
    // restores: nothing may wait for the message thread meanwhile.
    std::thread host ([&] { restore (*processor, chunk); });
    host.join();

    EXPECT_EQ (processor->state.global->current.name, "Saved Song");
    EXPECT_EQ (processor->state.local.getMuteMask (T::Chorus), (MuteMask { false, 2, 10, 12 }));
    EXPECT_EQ (save (*processor), chunk);

    // Only the editors wait for the message thread.
    EXPECT_EQ (calledBackOnMessageThread, 0);
    // Running the dispatch loop for 50 ms delivers the posted notification.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (calledBackOnMessageThread, 1);
    EXPECT_EQ (calledBackElsewhere, 0);
}

// After each restore on a host thread, a save gives back the chunk just taken, with no
// message-thread turn in between; a refused chunk leaves the last good one in place.
TEST_F (ProjectStateTest, EachRestoreFromAHostThreadIsWhatTheInstanceSavesNext)
{
    customise();
    const auto first = save (*processor);
    processor->state.setArrangement (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypt());
    processor->state.local.collapsed = false;
    // The second chunk differs in the song and in the collapsed view.
    const auto second = save (*processor);

    // Chunks one after another, the message thread never running in
    // between, then garbage that is refused: each save is of the last chunk taken.
    const std::pair<const juce::MemoryBlock*, const char*> steps[] = {
        { &first, "Saved Song" }, { &second, "Empty" }, { &first, "Saved Song" }
    };

    for (const auto& step : steps)
    {
        const auto& chunk = *step.first;
        std::thread host ([&] { restore (*processor, chunk); });
        host.join();
        EXPECT_EQ (processor->state.global->current.name, step.second);
        EXPECT_EQ (save (*processor), chunk) << step.second;
    }

    // Eight bytes that are refused.
    std::thread garbage ([&] { processor->setStateInformation ("VC2!junk", 8); });
    garbage.join();
    EXPECT_EQ (save (*processor), first);

    // Telling the editors later changes nothing the host sees.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (save (*processor), first);
}

// When a restore on a host thread replaces the song, the undo history is emptied, so undo
// afterwards leaves the restored song.
TEST_F (ProjectStateTest, AfterARestoreOnAHostThreadUndoCannotBringTheOldSongBack)
{
    customise();
    const auto chunk = save (*processor);

    // A new session: its song edited, with a step to undo.
    processor.reset();
    Cache::getDirectory().deleteRecursively();
    processor = std::make_unique<VelarinAudioProcessor>();
    // Inserting a block gives the session one undo step.
    processor->state.insertBlock (T::Air, 0);
    ASSERT_TRUE (processor->state.canUndo());

    std::thread host ([&] { restore (*processor, chunk); }); // alone: the song is replaced
    host.join();

    EXPECT_FALSE (processor->state.canUndo());
    processor->state.undo();
    EXPECT_EQ (processor->state.global->current.name, "Saved Song");
    EXPECT_EQ (save (*processor), chunk);
}

namespace
{
/** A fresh process in which the host makes every instance of a project before it restores any. */
class ProjectOpeningTest : public ProjectStateTest
{
protected:
    /** The chunks of a project of four tracks whose song is "Saved Song", with unsaved edits. */
    std::vector<juce::MemoryBlock> saveProject()
    {
        // The song is edited after customise, so every chunk carries a modified song; the four
        // chunks differ only in the Intro mask, muted for even tracks.
        customise();
        processor->state.insertBlock (T::Verse, 1);
        std::vector<juce::MemoryBlock> chunks;

        for (int track = 0; track < 4; ++track)
        {
            processor->state.local.setMuteMask (T::Intro, { track % 2 == 0, 0, 12, 12 });
            chunks.push_back (save (*processor));
        }

        return chunks;
    }

    // The earlier instance is dropped and the cache emptied; then four instances exist before any
    // restore, as a host opening a project makes them.
    void startProcessWithFourInstances()
    {
        processor.reset();
        Cache::getDirectory().deleteRecursively();
        processor = std::make_unique<VelarinAudioProcessor>();

        for (int i = 0; i < 3; ++i)
            others.push_back (std::make_unique<VelarinAudioProcessor>());
    }

    // The extra instances go before the base teardown resets the main one and empties the cache.
    void TearDown() override
    {
        others.clear();
        ProjectStateTest::TearDown();
    }

    // Index 0 is the main processor, 1 to 3 are the others.
    VelarinAudioProcessor& instance (int i) { return i == 0 ? *processor : *others[static_cast<size_t> (i - 1)]; }

    std::vector<std::unique_ptr<VelarinAudioProcessor>> others;
};
} // namespace

// The first restore brings in the song-wide part, including the modified flag, while every restore
// brings in its own local part.
TEST_F (ProjectOpeningTest, AllInstancesFirstThenTheirChunksGiveTheProjectsSong)
{
    const auto chunks = saveProject();
    const auto savedKey = processor->state.global->toKey();
    startProcessWithFourInstances();
    auto& global = processor->state.global.get();

    for (int i = 0; i < 4; ++i)
        restore (instance (i), chunks[static_cast<size_t> (i)]);

    EXPECT_EQ (global.toKey(), savedKey);
    EXPECT_EQ (global.genre, Genre::JazzBlues);
    EXPECT_EQ (global.posOffset.load(), 2.0);
    EXPECT_EQ (global.theme.colours[3].colour, savedTheme.colours[3].baseColour);
    EXPECT_TRUE (global.current.modified);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (instance (i).state.local.getMuteMask (T::Intro).muted, i % 2 == 0) << i;

    // A chunk of another project restored later leaves the song as it is.
    auto other = ProjectState::createTree (processor->state);
    // A chunk naming another song and posOffset 5, restored after the project is open, changes
    // neither.
    other.getChildWithName ("Global").setProperty ("key", Arrangements::getEmptyArrangement (Genre::Ambient).encryptRAW ({}), nullptr);
    other.getChildWithName ("Global").setProperty ("posOffset", 5.0, nullptr);
    ASSERT_TRUE (ProjectState::restoreTree (instance (3).state, other));
    EXPECT_EQ (global.toKey(), savedKey);
    EXPECT_EQ (global.posOffset.load(), 2.0);
}

// The first restore's song-wide options apply even when its key cannot be read; the song stays as
// it was, and the next chunk's song and options are ignored.
TEST_F (ProjectOpeningTest, OnlyTheFirstRestoreAppliesASongWidePartEvenWithoutASong)
{
    // The first chunk carries no song (a key this version cannot read): its
    // options apply, and the next chunk's song does not.
    const auto chunks = saveProject();
    startProcessWithFourInstances();
    auto& global = processor->state.global.get();
    const auto keyBefore = global.toKey();

    auto withoutSong = ProjectState::createTree (processor->state);
    withoutSong.getChildWithName ("Global").setProperty ("key", "Song$Velarin$not-a-key$", nullptr);
    withoutSong.getChildWithName ("Global").setProperty ("posOffset", 3.0, nullptr);
    ASSERT_TRUE (ProjectState::restoreTree (instance (0).state, withoutSong));
    EXPECT_EQ (global.posOffset.load(), 3.0);

    restore (instance (1), chunks[1]);
    EXPECT_EQ (global.toKey(), keyBefore);
    EXPECT_EQ (global.posOffset.load(), 3.0);
}

// Each way of changing the song in the session makes songChangedSinceStart true, after which no
// chunk replaces the song or the position offset, while each instance still takes its own part.
TEST_F (ProjectOpeningTest, ASongEditedOrLoadedInTheSessionIsNeverReplaced)
{
    const auto chunks = saveProject();

    struct Case { const char* what; std::function<void (State&)> change; };

    // Included arrangement 12 serves as a song other than the saved one.
    const auto anotherSong = [] { return *Arrangements::getIncludedArrangements()[12].encrypted; };

    const Case cases[] = {
        { "insert a block", [] (State& s) { s.insertBlock (T::Air, 0); } },
        { "delete a block", [] (State& s) { s.deleteBlock (0); } },
        { "move a block", [] (State& s) { s.moveBlock (0, 2); } },
        { "change a block's type", [] (State& s) { s.setBlockType (0, T::Air); } },
        { "change a block's shape", [] (State& s) { s.setBlockHeights (0, { 1, 2 }); } },
        { "change a length", [] (State& s) { s.setLength (T::Verse, Length::Two); } },
        { "rename a block type", [] (State& s) { s.renameBlockType (T::Verse, "Strophe"); } },
        { "change the genre", [] (State& s) { s.setGenre (Genre::Ambient); } },
        { "load from the library", [anotherSong] (State& s) { s.setArrangement (anotherSong()); } },
        { "load a key", [anotherSong] (State& s) { s.global->fromKey (anotherSong().key); } },
        { "import (save a key)", [anotherSong] (State& s) { s.saveArrangement (anotherSong()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startProcessWithFourInstances();
        auto& global = processor->state.global.get();
        ASSERT_FALSE (global.songChangedSinceStart());

        c.change (instance (1).state);
        EXPECT_TRUE (global.songChangedSinceStart());
        const auto keyBefore = global.toKey();

        for (int i = 0; i < 4; ++i)
            restore (instance (i), chunks[static_cast<size_t> (i)]);

        EXPECT_EQ (global.toKey(), keyBefore);
        EXPECT_EQ (global.posOffset.load(), 0.0);
        // Instance 2 is an even track, so its Intro mask comes back muted.
        EXPECT_EQ (instance (2).state.local.getMuteMask (T::Intro).muted, true); // each instance's own part all the same

        // The other instances are dropped so the next case starts a new process of four.
        others.clear();
    }
}

// The modified flag of the song is saved and restored; a chunk without the attribute reads as
// unmodified.
TEST_F (ProjectStateTest, UnsavedChangesOfTheSongSurviveAReopenedProject)
{
    // The flag comes back as it was saved; a chunk of a version that did not
    // save it reads as unmodified.
    struct Case { const char* what; bool edit; bool dropAttribute; bool expected; };

    const Case cases[] = {
        { "edited", true, false, true },
        { "as loaded", false, false, false },
        { "edited, saved without the flag", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        customise();

        if (c.edit)
            processor->state.insertBlock (T::Air, 1);

        auto tree = ProjectState::createTree (processor->state);
        // createTree writes modified as true only after an edit.
        EXPECT_EQ (static_cast<bool> (tree.getChildWithName ("Global")["modified"]), c.edit);

        if (c.dropAttribute)
            tree.getChildWithName ("Global").removeProperty ("modified", nullptr);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), chunk);

        processor.reset(); // a new process opens the project
        Cache::getDirectory().deleteRecursively();
        processor = std::make_unique<VelarinAudioProcessor>();
        restore (*processor, chunk);

        EXPECT_EQ (processor->state.global->current.name, "Saved Song");
        EXPECT_EQ (processor->state.global->current.modified, c.expected);
    }
}

// 300 chords in one block, a quarter apart, all come back, and a save after the restore gives the
// same chunk.
TEST_F (ProjectStateTest, EveryChordOfAProjectComesBack)
{
    // A pattern with more chords than a block used to keep: all of them survive.
    auto& block = processor->state.local.midiTrack->blocks[2];

    {
        // The block's lock is held while its chords are replaced.
        const juce::ScopedLock sl (block.lock);
        block.chords.clear();

        for (int j = 0; j < 300; ++j)
        {
            block.chords.push_back (std::make_unique<MidiChord>());
            block.chords.back()->pos = j * 0.25;
            // Each chord sets one note, cycling through all 128.
            block.chords.back()->notes[static_cast<size_t> (j % 128)] = true;
        }
    }

    const auto chunk = save (*processor);

    processor.reset();
    Cache::getDirectory().deleteRecursively();
    processor = std::make_unique<VelarinAudioProcessor>();
    restore (*processor, chunk);

    const auto& restored = processor->state.local.midiTrack->blocks[2];
    ASSERT_EQ (restored.chords.size(), 300u);
    // The last chord sits at 299 x 0.25 = 74.75.
    EXPECT_EQ (restored.chords.back()->pos.load(), 299 * 0.25);
    EXPECT_EQ (save (*processor), chunk);
}
