// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GuideTrack.h"
#include "services/GlobalState.h"
#include "services/MidiFileWriter.h"

#include "support/StateFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using GuideTrack::Style;

namespace
{
Block block (Block::Type type, int left, int right)
{
    // Only the type and the left and right heights are set; every other field keeps its default.
    Block b;
    b.type = type;
    b.height = { left, right };
    return b;
}

/** Every type Eight, but Verse and Chorus as given. */
std::vector<Length> lengthsOf (Length verse, Length chorus = Length::Eight)
{
    // One length per block type, indexed by the type's numeric value.
    std::vector<Length> lengths (Block::numTypes, Length::Eight);
    lengths[static_cast<size_t> (Block::Type::Verse)] = verse;
    lengths[static_cast<size_t> (Block::Type::Chorus)] = chorus;
    return lengths;
}

struct Note
{
    int number;
    double start, end;
};

// Pairs each note-on with the time of its matching note-off, in sequence order.
std::vector<Note> notesOf (const juce::MidiMessageSequence& sequence)
{
    std::vector<Note> notes;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;

        if (message.isNoteOn())
            notes.push_back ({ message.getNoteNumber(), message.getTimeStamp(), sequence.getTimeOfMatchingKeyUp (i) });
    }

    return notes;
}

// Returns the first note with this number whose start is within 1e-9 of the given time, or nullptr
// if there is none.
const Note* find (const std::vector<Note>& notes, int number, double start)
{
    for (const auto& note : notes)
        if (note.number == number && std::abs (note.start - start) < 1e-9)
            return &note;

    return nullptr;
}

/** One entry of a WAV file's "cue " chunk, as the file holds it. */
struct CuePoint
{
    // Six little-endian 32-bit fields, so each entry takes 24 bytes.
    juce::uint32 name, position, chunk, chunkStart, blockStart, sampleOffset;
};

/** The cue points of the WAV file's "cue " chunk, read from its bytes; none
    when the file has no such chunk or is no RIFF WAVE file. */
std::vector<CuePoint> readCueChunk (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // A file under 12 bytes cannot hold the RIFF header, which is the id, the size and "WAVE".
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (std::string (data, 4) != "RIFF" || std::string (data + 8, 4) != "WAVE")
        return {};

    // Reads a little-endian 32-bit word at a byte offset.
    const auto word = [data] (size_t at) { return juce::ByteOrder::littleEndianInt (data + at); };

    // Walks the chunks from byte 12. Each chunk starts with a 4-byte id and a 4-byte size, and the
    // loop stops when no full header fits.
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto chunkSize = static_cast<size_t> (word (at + 4));
        if (std::string (data + at, 4) == "cue " && at + 12 <= size)
        {
            std::vector<CuePoint> cues;
            // The cue count is the first word after the chunk header, and the entries follow from
            // offset 12.
            const auto count = static_cast<size_t> (word (at + 8));

            // Stops at the count or where the bytes run out, so a cut-off chunk yields fewer
            // points.
            for (size_t i = 0; i < count && at + 12 + (i + 1) * 24 <= size; ++i)
            {
                const auto c = at + 12 + i * 24;
                cues.push_back ({ word (c), word (c + 4), word (c + 8), word (c + 12), word (c + 16), word (c + 20) });
            }

            return cues;
        }

        // For example, a chunk with 5 data bytes advances the walk by 8 + 5 + 1 = 14.
        at += 8 + chunkSize + (chunkSize & 1);   // chunks are padded to even sizes
    }

    return {};
}

juce::File freshTarget (const char* name)
{
    // Each file lives under "guide-test" in the home folder. The folder is created and the old
    // file deleted, so each test starts without the file.
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("guide-test").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    return file;
}
} // namespace

//==============================================================================
TEST (GuideTrackTest, FilledNotesOfOneEightBarBlock)
{
    struct Expected { int note; double start, end; };
    struct Case { int left, right; size_t count; std::vector<Expected> notes; };

    // Times are in bars: at height 7 each of the 128 notes spans 0 to 7.75. For a ramp from 7 to
    // 0, note k ends at 7.75·(1 − k/128), so note 64 ends at 3.875 and note 127 at 0.060546875;
    // the rising ramp starts note k at 7.75·k/128.
    const std::vector<Case> cases {
        { 7, 7, 128, { { 0, 0, 7.75 }, { 64, 0, 7.75 }, { 127, 0, 7.75 } } },
        { 3, 3, 55,  { { 0, 0, 7.75 }, { 54, 0, 7.75 } } },
        { 7, 0, 128, { { 0, 0, 7.75 }, { 64, 0, 3.875 }, { 127, 0, 0.060546875 } } },
        { 0, 7, 128, { { 0, 0, 7.75 }, { 64, 3.875, 7.75 }, { 127, 7.689453125, 7.75 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " to " + juce::String (c.right));
        const auto sequence = GuideTrack::createMidiSequence ({ block (Block::Type::Verse, c.left, c.right) },
                                                              lengthsOf (Length::Eight), Style::midiFilled);
        const auto notes = notesOf (sequence);
        ASSERT_EQ (notes.size(), c.count);

        // One note per number, 0 upwards: no gaps in the filled area.
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ (notes[i].number, static_cast<int> (i));

        for (const auto& e : c.notes)
        {
            const auto& note = notes[static_cast<size_t> (e.note)];
            EXPECT_NEAR (note.start, e.start, 1e-6) << "note " << e.note;
            EXPECT_NEAR (note.end, e.end, 1e-6) << "note " << e.note;
        }

        // Every event, note-offs included, is on channel 1 with velocity 127.
        for (const auto* event : sequence)
        {
            EXPECT_EQ (event->message.getChannel(), 1);
            EXPECT_EQ (event->message.getVelocity(), 127);
        }
    }
}

TEST (GuideTrackTest, OutlineWallsAndRoofs)
{
    // One 8-bar block at full height: the whole wall, a flat roof at the top.
    auto notes = notesOf (GuideTrack::createMidiSequence ({ block (Block::Type::Verse, 7, 7) }, lengthsOf (Length::Eight), Style::midiOutline));
    // The wall has 25 notes, 52 to 76. The roof has 31 notes on 76 at 0, 0.25, … 7.5, and the last
    // one ends at 7.75.
    ASSERT_EQ (notes.size(), 25u + 31u);

    // Wall notes 52 to 75 all start at 0 and last one roof step of 0.25.
    for (int j = 52; j < 76; ++j)
    {
        const auto* wall = find (notes, j, 0.0);
        ASSERT_NE (wall, nullptr) << "wall note " << j;
        EXPECT_DOUBLE_EQ (wall->end, 0.25);
    }

    // The wall's top and the roof's first note are the same note at the same
    // time; the framework's pairing ends the first where the second begins.
    EXPECT_EQ (std::count_if (notes.begin(), notes.end(), [] (const Note& n) { return n.number == 76 && n.start == 0.0; }), 2);
    EXPECT_TRUE (std::any_of (notes.begin(), notes.end(), [] (const Note& n) { return n.number == 76 && n.start == 0.0 && n.end == 0.25; }));

    // Roof steps 1 to 30, each a quarter bar after the one before.
    for (int k = 1; k < 31; ++k)
        ASSERT_NE (find (notes, 76, k * 0.25), nullptr) << "roof step " << k;

    // At height 0 there is no wall, and the roof lies on note 51.
    notes = notesOf (GuideTrack::createMidiSequence ({ block (Block::Type::Verse, 0, 0) }, lengthsOf (Length::Four), Style::midiOutline));
    // A 4-bar block at height 0 has 15 roof notes at 0 to 3.5, and the last one ends at 3.75.
    ASSERT_EQ (notes.size(), 15u);

    for (size_t k = 0; k < notes.size(); ++k)
    {
        EXPECT_EQ (notes[k].number, 51);
        EXPECT_DOUBLE_EQ (notes[k].start, static_cast<double> (k) * 0.25);
        EXPECT_DOUBLE_EQ (notes[k].end, static_cast<double> (k) * 0.25 + 0.25);
    }

    // The second block's wall joins the first one's end (3) to its own start (7); its roof falls to 2.
    notes = notesOf (GuideTrack::createMidiSequence ({ block (Block::Type::Verse, 3, 3), block (Block::Type::Chorus, 7, 2) },
                                                     lengthsOf (Length::Four, Length::Four), Style::midiOutline));
    std::vector<int> wallAtFour, roofOfSecond;

    for (const auto& note : notes)
    {
        // The first block lasts 4 bars, so notes starting at exactly 4.0 belong to the second
        // block's start.
        if (note.start == 4.0)
            wallAtFour.push_back (note.number);

        if (note.start >= 4.0)
            roofOfSecond.push_back (note.number);
    }

    EXPECT_EQ (wallAtFour.front(), 52);
    EXPECT_EQ (wallAtFour.size(), 25u + 1u);   // 52..76, and the roof's first note, also 76
    // The second block has 25 wall notes plus 15 roof notes, and the roof ends on note 59 at
    // height 2.
    EXPECT_EQ (roofOfSecond.size(), 25u + 15u);
    EXPECT_EQ (roofOfSecond.back(), 59);
    // At height 3 the first block's wall reaches 62 but not 63.
    ASSERT_NE (find (notes, 62, 0.0), nullptr);   // the first wall stops at height 3
    EXPECT_EQ (find (notes, 63, 0.0), nullptr);
}

TEST (GuideTrackTest, MarkersNameTheBlocksAheadOfTheirNotes)
{
    // lengthsOf sets Verse to Four and leaves Chorus at Eight, so the blocks start at 0, 4 and 12.
    const std::vector<Block> blocks { block (Block::Type::Verse, 3, 3), block (Block::Type::Chorus, 7, 7), block (Block::Type::Verse, 0, 7) };
    const auto lengths = lengthsOf (Length::Four);
    const juce::StringArray names { "Verse 1", "Chorus", "Verse 2" };

    for (auto style : { Style::midiFilled, Style::midiOutline })
    {
        const auto plain = GuideTrack::createMidiSequence (blocks, lengths, style);
        const auto marked = GuideTrack::createMidiSequence (blocks, lengths, style, names);

        juce::StringArray markerTexts;
        std::vector<double> markerTimes;

        for (const auto* event : marked)
        {
            // Meta type 6 is the standard MIDI marker event.
            if (event->message.isMetaEvent() && event->message.getMetaEventType() == 6)
            {
                markerTexts.add (event->message.getTextFromTextMetaEvent());
                markerTimes.push_back (event->message.getTimeStamp());
            }
        }

        EXPECT_EQ (markerTexts, names);
        EXPECT_EQ (markerTimes, (std::vector<double> { 0.0, 4.0, 12.0 }));

        // Each block's marker comes before the first note at its start.
        for (int i = 0; i < marked.getNumEvents(); ++i)
        {
            // For every meta event, each earlier event must have a strictly earlier time, so a
            // marker comes before any note at its own time.
            const auto& m = marked.getEventPointer (i)->message;

            if (! m.isMetaEvent())
                continue;

            for (int j = 0; j < i; ++j)
                EXPECT_LT (marked.getEventTime (j), m.getTimeStamp());
        }

        // Adding names adds only markers: the notes of both sequences match one for one.
        const auto a = notesOf (plain), b = notesOf (marked);
        ASSERT_EQ (a.size(), b.size());

        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].number, b[i].number);
            EXPECT_EQ (a[i].start, b[i].start);
            EXPECT_EQ (a[i].end, b[i].end);
        }
    }
}

TEST (GuideTrackTest, NoBlocksNoNotes)
{
    for (auto style : { Style::midiFilled, Style::midiOutline })
        EXPECT_EQ (GuideTrack::createMidiSequence ({}, lengthsOf (Length::Eight), style).getNumEvents(), 0);

    for (auto style : { Style::audioFull, Style::audioHalf })
        EXPECT_EQ (GuideTrack::renderAudio ({}, lengthsOf (Length::Eight), style, 120.0, 48000.0).getNumSamples(), 0);
}

//==============================================================================
TEST (GuideTrackTest, MidiFileReadsBackInTicks)
{
    // Timestamps are in bars: 2.5 bars becomes 2.5 × 4 × 960 = 9600 ticks, and 3.0 becomes 11520.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 84, (juce::uint8) 127).withTimeStamp (2.5));
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127).withTimeStamp (3.0));
    sequence.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127).withTimeStamp (3.0));
    sequence.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 127).withTimeStamp (3.0));
    sequence.addEvent (juce::MidiMessage::textMetaEvent (6, "Chorus").withTimeStamp (3.0));

    juce::MemoryOutputStream out;
    ASSERT_TRUE (MidiFileWriter::write (sequence, "Guide", out));

    // Header: format 1, one track, 960 ticks per quarter note.
    const auto* bytes = static_cast<const juce::uint8*> (out.getData());
    ASSERT_GT (out.getDataSize(), 14u);
    // The header is big-endian: "MThd", a 4-byte length, the format in bytes 8–9, the track count
    // in 10–11 and the ticks per quarter note in 12–13.
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "MThd");
    EXPECT_EQ (bytes[9], 1);
    EXPECT_EQ (bytes[11], 1);
    EXPECT_EQ (bytes[12] * 256 + bytes[13], 960);

    juce::MidiFile file;
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);

    ASSERT_GE (track.getNumEvents(), 6);
    // The track name comes first; the notes and the marker follow in the order they were added.
    EXPECT_TRUE (track.getEventPointer (0)->message.isTrackNameEvent());
    EXPECT_EQ (track.getEventPointer (0)->message.getTextFromTextMetaEvent(), "Guide");
    EXPECT_EQ (track.getEventTime (1), 9600.0);
    EXPECT_EQ (track.getEventPointer (1)->message.getNoteNumber(), 84);

    std::vector<int> chord;

    for (int i = 2; i < 5; ++i)
    {
        EXPECT_EQ (track.getEventTime (i), 11520.0);
        chord.push_back (track.getEventPointer (i)->message.getNoteNumber());
    }

    EXPECT_EQ (chord, (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (track.getEventPointer (5)->message.getTextFromTextMetaEvent(), "Chorus");
}

TEST (GuideTrackTest, EmptySequenceStillMakesAValidFile)
{
    const auto target = freshTarget ("empty.mid");
    ASSERT_TRUE (MidiFileWriter::writeFile (target, {}, "Nothing"));

    juce::MidiFile file;
    juce::FileInputStream in (target);
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);
    // An empty sequence still gets its track name and the end-of-track event.
    ASSERT_EQ (track.getNumEvents(), 2);
    EXPECT_TRUE (track.getEventPointer (0)->message.isTrackNameEvent());
    EXPECT_TRUE (track.getEventPointer (1)->message.isEndOfTrackMetaEvent());
}

TEST (GuideTrackTest, AFileThatCannotBeWrittenLeavesNothing)
{
    // The "nested" folder does not exist. Neither writer may create it, which the final check
    // confirms.
    const auto folder = freshTarget ("missing").getChildFile ("nested");
    const auto target = folder.getChildFile ("x.mid");
    EXPECT_FALSE (MidiFileWriter::writeFile (target, {}, "x"));
    EXPECT_FALSE (GuideTrack::writeWavFile (folder.getChildFile ("x.wav"), { block (Block::Type::Verse, 7, 7) },
                                            lengthsOf (Length::One), Style::audioFull, 120.0, 1000.0, {}));
    EXPECT_FALSE (folder.exists());
}

//==============================================================================
TEST (GuideTrackTest, AudioOfOneFullBlock)
{
    for (auto style : { Style::audioFull, Style::audioHalf })
    {
        const auto buffer = GuideTrack::renderAudio ({ block (Block::Type::Verse, 7, 7) }, lengthsOf (Length::Four), style, 120.0, 48000.0);
        // 4 bars at 120 BPM take 8 s, and 8 × 48000 = 384000 samples.
        ASSERT_EQ (buffer.getNumSamples(), 384000);
        ASSERT_EQ (buffer.getNumChannels(), 1);
        const auto* s = buffer.getReadPointer (0);
        int wrong = 0;

        for (int i = 0; i < 384000; ++i)
        {
            // 7t + 7(1 - t) in single precision is 7 give or take one step.
            const bool ramp = i % 2 == 0 && i < 384000 - 1152;
            // Even samples in the ramp must be within 1e-6 of 1.0. Odd samples, and everything in
            // the last 1152 samples, must be exactly −1.
            wrong += (ramp ? std::abs (s[i] - 1.0f) > 1e-6f : s[i] != -1.0f) ? 1 : 0;
        }

        EXPECT_EQ (wrong, 0);
        // 382846 is the last even sample before the final gap, which starts at 384000 − 1152 =
        // 382848.
        EXPECT_NEAR (s[382846], 1.0f, 1e-6f);
        EXPECT_EQ (s[382848], -1.0f);
    }
}

TEST (GuideTrackTest, AudioRampsFromLeftToRight)
{
    struct Case { Style style; float first, low, high; };

    // audioHalf maps heights 0 to 7 onto 0 to 1, and audioFull onto −1 to 1; odd samples stay −1
    // in both.
    for (const auto& c : { Case { Style::audioHalf, 0.0f, 0.0f, 1.0f }, Case { Style::audioFull, -1.0f, -1.0f, 1.0f } })
    {
        const auto buffer = GuideTrack::renderAudio ({ block (Block::Type::Verse, 0, 7) }, lengthsOf (Length::Four), c.style, 120.0, 48000.0);
        const auto* s = buffer.getReadPointer (0);
        const int lastEven = 384000 - 1152 - 2;

        EXPECT_EQ (s[0], c.first);
        EXPECT_EQ (s[1], -1.0f);
        // The ramp's last sample comes just before the block's end, so it reaches just under the
        // top value.
        EXPECT_GT (s[lastEven], c.high - 1e-4f);
        EXPECT_LT (s[lastEven], c.high);
        EXPECT_EQ (s[lastEven + 2], -1.0f);

        // Even samples never fall along a rising ramp.
        for (int i = 2; i <= lastEven; i += 2)
            ASSERT_GE (s[i], s[i - 2]) << "sample " << i;

        // Halfway the height is 3.5 of 7.
        EXPECT_NEAR (s[(lastEven + 2) / 2], (c.low + c.high) / 2, 1e-4f);
    }
}

TEST (GuideTrackTest, ABlockTooShortForItsRampStaysSilentButShiftsTheRest)
{
    // 1 bar = 2000 samples at 120 BPM and 1000 Hz; 353 bars make a gap of 2118.
    std::vector<Block> blocks { block (Block::Type::Verse, 7, 7) };

    for (int i = 0; i < 11; ++i)
        blocks.push_back (block (Block::Type::Chorus, 7, 7));

    const auto buffer = GuideTrack::renderAudio (blocks, lengthsOf (Length::One, Length::Thirtytwo), Style::audioHalf, 120.0, 1000.0);
    // One 1-bar Verse plus eleven 32-bar Choruses make 353 bars, and 353 × 2000 = 706000 samples.
    ASSERT_EQ (buffer.getNumSamples(), 706000);
    const auto* s = buffer.getReadPointer (0);

    // The Verse's 2000 samples cannot hold its 2118-sample gap, so the whole block stays at −1.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (s[i], -1.0f) << "sample " << i;

    // Sample 2000 is the first even sample of the first Chorus.
    EXPECT_NEAR (s[2000], 1.0f, 1e-6f);
    EXPECT_EQ (s[2001], -1.0f);
    // The first Chorus ends at 2000 + 64000, and its 2118-sample gap starts there minus 2118, so
    // the last ramp sample sits two before that.
    EXPECT_NEAR (s[2000 + 64000 - 2118 - 2], 1.0f, 1e-6f);
    EXPECT_EQ (s[2000 + 64000 - 2118], -1.0f);
}

TEST (GuideTrackTest, PiecewiseRenderingEqualsTheWholeSong)
{
    const std::vector<Block> blocks { block (Block::Type::Intro, 2, 3), block (Block::Type::Verse, 0, 7), block (Block::Type::Chorus, 7, 1) };
    const auto lengths = lengthsOf (Length::Three, Length::Two);

    for (auto style : { Style::audioFull, Style::audioHalf })
    {
        const auto whole = GuideTrack::renderAudio (blocks, lengths, style, 97.0, 44100.0);
        // planAudio fixes the sample layout once; renderSamples then fills any range of it.
        const auto plan = GuideTrack::planAudio (blocks, lengths, 97.0, 44100.0);
        ASSERT_EQ (plan.numSamples, whole.getNumSamples());

        // Odd chunk sizes put chunk edges on odd samples and inside the gaps.
        std::vector<float> pieces (static_cast<size_t> (plan.numSamples));

        // With a chunk size of 7777, chunk edges land on odd samples; the last chunk is cut to
        // what remains.
        for (juce::int64 first = 0; first < plan.numSamples; first += 7777)
        {
            const auto num = static_cast<int> (std::min<juce::int64> (7777, plan.numSamples - first));
            GuideTrack::renderSamples (plan, style, first, pieces.data() + first, num);
        }

        // The chunks must match the whole render exactly, not just approximately.
        EXPECT_TRUE (std::equal (pieces.begin(), pieces.end(), whole.getReadPointer (0)));
    }
}

TEST (GuideTrackTest, WavFileReadsBackWithItsCues)
{
    const std::vector<Block> blocks { block (Block::Type::Verse, 3, 3), block (Block::Type::Chorus, 7, 0), block (Block::Type::Verse, 0, 7) };
    const auto lengths = lengthsOf (Length::Two, Length::One);
    const juce::StringArray names { "Verse 1", "Chorus", "Verse 2" };
    const auto target = freshTarget ("guide.wav");

    // At 120 BPM and 8000 Hz a bar is 16000 samples, so the blocks of 2, 1 and 2 bars start at 0,
    // 32000 and 48000.
    ASSERT_TRUE (GuideTrack::writeWavFile (target, blocks, lengths, Style::audioFull, 120.0, 8000.0, names));
    const auto expected = GuideTrack::renderAudio (blocks, lengths, Style::audioFull, 120.0, 8000.0);

    juce::WavAudioFormat format;
    // The reader is given the stream and owns it; true means the stream is deleted if opening
    // fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (target), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 8000.0);
    ASSERT_EQ (reader->lengthInSamples, expected.getNumSamples());

    juce::AudioBuffer<float> read (1, expected.getNumSamples());
    ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, false));
    float worst = 0.0f;

    for (int i = 0; i < read.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (read.getSample (0, i) - expected.getSample (0, i)));

    // 16-bit samples may differ from the float render by at most one quantisation step.
    EXPECT_LE (worst, 1.0f / 32767.0f);

    const auto& meta = reader->metadataValues;
    EXPECT_EQ (meta["NumCuePoints"], "3");
    EXPECT_EQ (meta["NumCueLabels"], "3");
    const juce::StringArray offsets { "0", "32000", "48000" };   // 2 and 1 bars of 16000 samples

    for (int i = 0; i < 3; ++i)
    {
        const auto cue = "Cue" + juce::String (i);
        const auto label = "CueLabel" + juce::String (i);
        EXPECT_EQ (meta[cue + "Offset"], offsets[i]);
        // Each cue label points at its cue through a shared identifier.
        EXPECT_EQ (meta[label + "Identifier"], meta[cue + "Identifier"]);
        EXPECT_EQ (meta[label + "Text"], names[i]);
    }
}

TEST (GuideTrackTest, AMidiTrackInThreeFourHasItsTimeSignatureAndBarsOfThreeQuarterNotes)
{
    // Verse 2 bars, Chorus 1 bar, Verse 2 bars: the blocks start at bars 0, 2 and 3.
    const Arrangement song ("Waltz", Genre::PopRockDisco, { Block::Type::Verse, Block::Type::Chorus, Block::Type::Verse },
                            lengthsOf (Length::Two, Length::One));
    const juce::StringArray names { "Verse 1", "Chorus", "Verse 2" };
    const auto target = freshTarget ("waltz.mid");
    // This writeFile call takes a tempo and a 3/4 meter together.
    ASSERT_TRUE (GuideTrack::writeFile (target, song, Style::midiOutline, { 120.0, { 3, 4 } }, 48000.0, names, "Waltz"));

    juce::MidiFile file;
    juce::FileInputStream in (target);
    ASSERT_TRUE (file.readFrom (in));
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);

    // A 3/4 bar is three quarter notes of 960 ticks each.
    constexpr double ticksPerBar = 3 * 960.0;
    int signatures = 0;
    juce::StringArray markers;
    double firstNote = -1.0, lastNoteEnd = 0.0;

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& message = track.getEventPointer (i)->message;

        if (message.isTimeSignatureMetaEvent())
        {
            int numerator = 0, denominator = 0;
            message.getTimeSignatureInfo (numerator, denominator);
            EXPECT_EQ (numerator, 3);
            EXPECT_EQ (denominator, 4);
            EXPECT_EQ (message.getTimeStamp(), 0.0);
            ++signatures;
        }
        else if (message.isTextMetaEvent() && message.getMetaEventType() == 6)
        {
            // The marker time is turned into bars, so the expected texts read "name@bar".
            markers.add (message.getTextFromTextMetaEvent() + "@" + juce::String (message.getTimeStamp() / ticksPerBar));
        }
        else if (message.isNoteOn() && firstNote < 0.0)
        {
            firstNote = message.getTimeStamp();
        }
        else if (message.isNoteOff())
        {
            lastNoteEnd = std::max (lastNoteEnd, message.getTimeStamp());
        }
    }

    EXPECT_EQ (signatures, 1);
    EXPECT_EQ (markers, (juce::StringArray { "Verse 1@0", "Chorus@2", "Verse 2@3" }));
    EXPECT_EQ (firstNote, 0.0);
    // The song is 5 bars long, so the last note ends at 4.75 × 2880 = 13680 ticks.
    EXPECT_EQ (lastNoteEnd, (5.0 - 0.25) * ticksPerBar); // the roof's last note ends a quarter bar before the song does

    // In 4/4 the file is what it always was: no time signature, 3840 ticks a bar.
    const auto plain = freshTarget ("plain.mid");
    const auto named = freshTarget ("named.mid");
    // Passing a plain tempo and passing {120, 4/4} must give byte-identical files.
    ASSERT_TRUE (GuideTrack::writeFile (plain, song, Style::midiOutline, 120.0, 48000.0, names, "Waltz"));
    ASSERT_TRUE (GuideTrack::writeFile (named, song, Style::midiOutline, { 120.0, { 4, 4 } }, 48000.0, names, "Waltz"));
    EXPECT_TRUE (plain.hasIdenticalContentTo (named));
}

TEST (GuideTrackTest, AWavTracksBarsAndCuesLastAsLongAsBarsOfTheMeter)
{
    const std::vector<Block> blocks { block (Block::Type::Verse, 3, 3), block (Block::Type::Chorus, 7, 0) };
    const auto lengths = lengthsOf (Length::Two, Length::One);

    struct Case { Meter meter; juce::int64 samplesPerBar; };

    // At 120 BPM and 8 kHz a quarter note is 4000 samples.
    for (const auto& c : { Case { { 3, 4 }, 12000 }, Case { { 6, 8 }, 12000 }, Case { { 7, 8 }, 14000 }, Case { { 4, 4 }, 16000 } })
    {
        const auto plan = GuideTrack::planAudio (blocks, lengths, { 120.0, c.meter }, 8000.0);
        // Verse 2 bars plus Chorus 1 bar make 3 bars, and the Chorus starts after 2 of them.
        EXPECT_EQ (plan.numSamples, 3 * c.samplesPerBar) << c.meter.toText();
        EXPECT_EQ (plan.blockStarts, (std::vector<juce::int64> { 0, 2 * c.samplesPerBar })) << c.meter.toText();

        const auto cues = GuideTrack::createCueMetadata (plan, { "Verse", "Chorus" });
        EXPECT_EQ (cues["Cue1Offset"], juce::String (2 * c.samplesPerBar)) << c.meter.toText();
    }
}

TEST (GuideTrackTest, EachCuePointHoldsItsBlocksFirstSampleAsPositionAndOffset)
{
    // Readers differ in the field they place a cue by: both hold the block's start.
    const std::vector<Block> blocks { block (Block::Type::Verse, 3, 3), block (Block::Type::Chorus, 7, 0),
                                      block (Block::Type::Verse, 0, 7), block (Block::Type::Chorus, 2, 2) };
    const auto lengths = lengthsOf (Length::Two, Length::One);
    const auto target = freshTarget ("cues.wav");
    ASSERT_TRUE (GuideTrack::writeWavFile (target, blocks, lengths, Style::audioHalf, 120.0, 8000.0,
                                           { "Verse 1", "Chorus 1", "Verse 2", "Chorus 2" }));

    // The file's raw bytes are read here so every field of each cue entry can be checked.
    const auto cues = readCueChunk (target);
    // Blocks of 2, 1, 2 and 1 bars start at 0, 32000, 48000 and 80000 samples.
    const juce::uint32 starts[] { 0, 32000, 48000, 80000 };   // 2 and 1 bars of 16000 samples
    ASSERT_EQ (cues.size(), std::size (starts));

    for (size_t i = 0; i < cues.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (cues[i].position, starts[i]);
        EXPECT_EQ (cues[i].sampleOffset, starts[i]);
        // littleEndianInt packs the four letters of "data" as the file stores the chunk id.
        EXPECT_EQ (cues[i].chunk, juce::ByteOrder::littleEndianInt ("data"));
        EXPECT_EQ (cues[i].chunkStart, 0u);
        EXPECT_EQ (cues[i].blockStart, 0u);
    }
}

TEST (GuideTrackTest, FileNameRule)
{
    // juce::Time months count from 0, so 2 is March, 11 is December and 6 is July. The name uses a
    // 12-hour clock with am/pm and an unpadded hour, and midnight reads 12am. Milliseconds are
    // dropped, so 59.999 s shows as 59.
    EXPECT_EQ (GuideTrack::fileName (juce::Time (2024, 2, 5, 15, 7, 9, 0, true)), "Velarin Guide Track - 5 Mar 2024 3-07-09pm");
    EXPECT_EQ (GuideTrack::fileName (juce::Time (2023, 11, 31, 0, 0, 5, 0, true)), "Velarin Guide Track - 31 Dec 2023 12-00-05am");
    EXPECT_EQ (GuideTrack::fileName (juce::Time (2024, 6, 14, 11, 59, 59, 999, true)), "Velarin Guide Track - 14 Jul 2024 11-59-59am");
}

//==============================================================================
class GuideTrackExportTest : public FreshUserFolder {};

TEST_F (GuideTrackExportTest, ExportEmptiesTheCacheAndWritesTheChosenStyle)
{
    Global::State global;
    const juce::Time now (2024, 2, 5, 15, 7, 9, 0, true);
    const auto folder = Cache::getDirectory();
    const auto name = juce::String ("Velarin Guide Track - 5 Mar 2024 3-07-09pm");

    struct Case { const char* setting; const char* extension; };

    // Every guide setting is tried in turn. "audio" writes no file and returns an empty file with
    // written false.
    for (const auto& c : { Case { "midi1", ".mid" }, Case { "midi2", ".mid" }, Case { "wav1", ".wav" }, Case { "wav2", ".wav" }, Case { "audio", "" } })
    {
        SCOPED_TRACE (c.setting);
        // A stale file is made each round, and every export removes it, even one that writes
        // nothing.
        const auto stale = folder.getChildFile ("earlier export.wav");
        ASSERT_TRUE (stale.replaceWithText ("old"));
        global.setSetting (global.guide, c.setting);

        const auto result = GuideTrack::exportToCache (global, 120.0, 1000.0, now);

        EXPECT_FALSE (stale.exists());
        // Emptying the cache leaves the settings file in place.
        EXPECT_TRUE (folder.getChildFile ("Velarin.settings").exists());

        if (juce::String (c.extension).isEmpty())
        {
            EXPECT_EQ (result.file, juce::File());
            EXPECT_FALSE (result.written);
            continue;
        }

        EXPECT_TRUE (result.written);
        // The name is fileName(now) plus the extension for the chosen style.
        EXPECT_EQ (result.file, folder.getChildFile (name + c.extension));
        EXPECT_GT (result.file.getSize(), 0);
    }
}

TEST_F (GuideTrackExportTest, MidiExportCarriesTheNumberedBlockNames)
{
    Global::State global;
    global.setSetting (global.guide, "midi2");
    // Called without a time, the file name depends on the clock, so only the contents are checked.
    const auto result = GuideTrack::exportToCache (global, 120.0, 1000.0);

    juce::MidiFile file;
    juce::FileInputStream in (result.file);
    ASSERT_TRUE (file.readFrom (in));
    juce::StringArray markers;

    for (const auto* event : *file.getTrack (0))
        if (event->message.isMetaEvent() && event->message.getMetaEventType() == 6)
            markers.add (event->message.getTextFromTextMetaEvent());

    // The default song: Intro, Verse, Verse, Bridge, Pre-Chorus, Chorus, ...
    ASSERT_EQ (markers.size(), 13);
    // Repeated types get numbers, as in Verse 1 and Verse 2, while Intro and the outro keep their
    // plain names.
    EXPECT_EQ (markers[0], "Intro");
    EXPECT_EQ (markers[1], "Verse 1");
    EXPECT_EQ (markers[2], "Verse 2");
    EXPECT_EQ (markers[12], "Outro/Fade Out");
}
