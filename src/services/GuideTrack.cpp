// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GuideTrack.h"

#include "model/BlockNames.h"
#include "services/CacheFile.h"
#include "services/GlobalState.h"
#include "services/MidiFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>

namespace GuideTrack
{
namespace
{
    // The heights run 0..7; the guide track works with them as fractions of 7.
    constexpr float maxHeight = 7.0f;

    // Notes end a quarter bar before their block does, so that two blocks of
    // the same height read as two notes in the host.
    constexpr double quarterBar = 0.25;
    constexpr float noteStep = 0.0078125f;   // 1/128: one step of the filled style per note
    constexpr juce::uint8 velocity = 127;
    constexpr int channel = 1;

    // The outline style draws heights 0..1 onto notes 51.2..76.8.
    constexpr float outlineBase = 0.4f;
    constexpr float outlineScale = 0.2f;

    // Every block's ramp stops this share of the whole song before its end,
    // so that the blocks stand apart in the host's waveform.
    constexpr double gapShare = 0.003;

    // Samples rendered at a time when a file is written: the song is never
    // held whole, however long it is.
    constexpr int chunkSamples = 65536;

    constexpr int wavBits = 16;

    struct NoteAdder
    {
        juce::MidiMessageSequence& sequence;

        void operator() (int note, double start, double end) const
        {
            sequence.addEvent (juce::MidiMessage::noteOn (channel, note, velocity).withTimeStamp (start));
            sequence.addEvent (juce::MidiMessage::noteOff (channel, note, velocity).withTimeStamp (end));
        }
    };

    float slopeOf (float left, float right, double bars)
    {
        return static_cast<float> (static_cast<double> (right - left) / (bars - quarterBar));
    }

    void addFilledBlock (const NoteAdder& add, double start, double bars, float left, float right)
    {
        const auto slope = slopeOf (left, right, bars);
        const auto lower = std::min (left, right);
        const auto end = start + bars - quarterBar;

        for (int i = 0; i < 128; ++i)
        {
            const auto step = static_cast<float> (i) * noteStep;

            if (lower > step)
                add (i, start, end);
            else if (left > step)    // the line falls through this step
                add (i, start, start + static_cast<double> ((step - left) / slope));
            else if (right > step)   // the line rises through this step
                add (i, start + static_cast<double> ((step - left) / slope), end);
        }
    }

    void addOutlineBlock (const NoteAdder& add, double start, double bars, float previousRight, float left, float right)
    {
        // The wall joins the previous block's end height to this block's start height.
        const auto top = std::max (previousRight, left);

        for (int j = 0; j < 128; ++j)
        {
            const auto value = (static_cast<float> (j) * noteStep - outlineBase) * 5.0f;

            if (value < 0.0f)
                continue;

            if (value > top)
                break;

            add (j, start, start + quarterBar);
        }

        const auto slope = slopeOf (left, right, bars);

        for (auto t = static_cast<float> (start); start + bars - quarterBar > t;
             t = static_cast<float> (static_cast<double> (t) + quarterBar))
        {
            const auto h = static_cast<float> ((static_cast<double> (t) - start) * static_cast<double> (slope)
                                               + static_cast<double> (left));
            const auto note = static_cast<int> ((h * outlineScale + outlineBase) * 128.0f);
            add (juce::jlimit (0, 127, note), static_cast<double> (t), static_cast<double> (t) + quarterBar);
        }
    }

    // Written in this order of operations everywhere, so that the truncations
    // of the song's length, the block lengths and the starts agree.
    juce::int64 samplesOf (double bars, Tempo tempo, double sampleRate)
    {
        return static_cast<juce::int64> (bars * tempo.meter.quarterNotesPerBar() / tempo.bpm * 60.0 * sampleRate);
    }

    float rampValue (juce::int64 i, juce::int64 length, int left, int right, bool full)
    {
        const auto t = static_cast<float> (static_cast<double> (i) / static_cast<double> (length));
        const auto v = (static_cast<float> (right) * t + static_cast<float> (left) * (1.0f - t)) / maxHeight;
        return full ? 2.0f * v - 1.0f : v;
    }

    // Lets a WAV writer, which insists on owning its stream, write into one it must not close.
    class BorrowedStream : public juce::OutputStream
    {
    public:
        explicit BorrowedStream (juce::OutputStream& targetToUse) : target (targetToUse) {}

        void flush() override                                  { target.flush(); }
        bool setPosition (juce::int64 position) override       { return target.setPosition (position); }
        juce::int64 getPosition() override                     { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

    private:
        juce::OutputStream& target;
    };
} // namespace

bool styleFromText (const juce::String& text, Style& result)
{
    static constexpr std::pair<const char*, Style> styles[] = {
        { "midi1", Style::midiFilled }, { "midi2", Style::midiOutline },
        { "wav1", Style::audioFull },   { "wav2", Style::audioHalf } };

    for (const auto& [name, style] : styles)
    {
        if (text == name)
        {
            result = style;
            return true;
        }
    }

    return false;
}

bool isMidi (Style style) noexcept
{
    return style == Style::midiFilled || style == Style::midiOutline;
}

juce::String extensionOf (Style style)
{
    return isMidi (style) ? ".mid" : ".wav";
}

juce::String fileName (juce::Time time)
{
    // Colons are not allowed in file names everywhere.
    return juce::String (Cache::fileBaseName) + " Guide Track - " + time.toString (true, true, true, false).replace (":", "-");
}

juce::MidiMessageSequence createMidiSequence (const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                                              Style style, const juce::StringArray& markerNames)
{
    juce::MidiMessageSequence sequence;

    if (! isMidi (style))
        return sequence;

    // The markers go in first: a note added later at the same time lands after them.
    double position = 0.0;

    for (size_t i = 0; i < blocks.size() && static_cast<int> (i) < markerNames.size(); ++i)
    {
        sequence.addEvent (juce::MidiMessage::textMetaEvent (6, markerNames[static_cast<int> (i)]).withTimeStamp (position));
        position += barsOfType (lengths, blocks[i].type);
    }

    const NoteAdder add { sequence };
    float previousRight = 0.0f;
    position = 0.0;

    for (const auto& block : blocks)
    {
        const auto bars = static_cast<double> (barsOfType (lengths, block.type));
        const auto left = static_cast<float> (block.height.left) / maxHeight;
        const auto right = static_cast<float> (block.height.right) / maxHeight;

        if (style == Style::midiFilled)
            addFilledBlock (add, position, bars, left, right);
        else
            addOutlineBlock (add, position, bars, previousRight, left, right);

        previousRight = right;
        position += bars;
    }

    sequence.updateMatchedPairs();
    return sequence;
}

//==============================================================================
AudioPlan planAudio (const std::vector<Block>& blocks, const std::vector<Length>& lengths, Tempo tempo, double sampleRate)
{
    AudioPlan plan;

    if (blocks.empty() || tempo.bpm <= 0.0 || ! tempo.meter.isValid() || sampleRate <= 0.0)
        return plan;

    const auto totalBars = barsBefore (blocks, lengths, static_cast<int> (blocks.size()));
    plan.numSamples = samplesOf (totalBars, tempo, sampleRate);

    const auto gap = static_cast<juce::int64> (static_cast<double> (plan.numSamples) * gapShare);
    int bars = 0;

    for (const auto& block : blocks)
    {
        const auto length = barsOfType (lengths, block.type);
        const auto blockSamples = samplesOf (length, tempo, sampleRate);
        const auto start = samplesOf (bars, tempo, sampleRate);
        const auto n = blockSamples - gap;

        plan.blockStarts.push_back (start);

        // A block too short for the gap keeps its silence, but still moves the blocks after it.
        if (n > 0)
            plan.ramps.push_back ({ start, n, block.height.left, block.height.right });

        bars += length;
    }

    return plan;
}

void renderSamples (const AudioPlan& plan, Style style, juce::int64 first, float* destination, int num)
{
    std::fill (destination, destination + num, -1.0f);
    const auto end = std::min (first + num, plan.numSamples);
    const bool full = style == Style::audioFull;

    for (const auto& ramp : plan.ramps)
    {
        // Only the even samples carry the ramp: the odd ones stay at -1, so
        // the host draws the waveform as a filled shape.
        auto i = std::max<juce::int64> (0, first - ramp.start);
        i += i & 1;

        for (; i < ramp.length && ramp.start + i < end; i += 2)
            destination[ramp.start + i - first] = rampValue (i, ramp.length, ramp.left, ramp.right, full);
    }
}

juce::AudioBuffer<float> renderAudio (const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                                      Style style, Tempo tempo, double sampleRate)
{
    const auto plan = planAudio (blocks, lengths, tempo, sampleRate);

    if (isMidi (style) || plan.numSamples > std::numeric_limits<int>::max())
        return {};

    const auto count = static_cast<int> (plan.numSamples);
    juce::AudioBuffer<float> buffer (1, count);
    renderSamples (plan, style, 0, buffer.getWritePointer (0), count);
    return buffer;
}

juce::StringPairArray createCueMetadata (const AudioPlan& plan, const juce::StringArray& cueNames)
{
    juce::StringPairArray metadata;
    const auto numCues = std::min (static_cast<int> (plan.blockStarts.size()), cueNames.size());

    if (numCues == 0)
        return metadata;

    metadata.set ("NumCuePoints", juce::String (numCues));
    metadata.set ("NumCueLabels", juce::String (numCues));

    for (int i = 0; i < numCues; ++i)
    {
        // A label finds its cue point by identifier; 0 is avoided as some readers take it for "none".
        const juce::String identifier (i + 1);
        metadata.set ("Cue" + juce::String (i) + "Identifier", identifier);
        // The block's first sample goes into the cue's position as well as its
        // sample offset: many readers place a cue by its position alone.
        const juce::String start (plan.blockStarts[static_cast<size_t> (i)]);
        metadata.set ("Cue" + juce::String (i) + "Order", start);
        metadata.set ("Cue" + juce::String (i) + "Offset", start);
        metadata.set ("CueLabel" + juce::String (i) + "Identifier", identifier);
        metadata.set ("CueLabel" + juce::String (i) + "Text", cueNames[i]);
    }

    return metadata;
}

namespace
{
    // The data chunk's size is a 32-bit field.
    constexpr juce::int64 maxWavSamples = std::numeric_limits<juce::uint32>::max() / (wavBits / 8) - 1024;
} // namespace

bool fitsInWavFile (const std::vector<Block>& blocks, const std::vector<Length>& lengths, Tempo tempo, double sampleRate)
{
    return planAudio (blocks, lengths, tempo, sampleRate).numSamples <= maxWavSamples;
}

bool writeWavFile (const juce::File& target, const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                   Style style, Tempo tempo, double sampleRate, const juce::StringArray& cueNames,
                   const std::function<bool (double)>& carryOn)
{
    const auto plan = planAudio (blocks, lengths, tempo, sampleRate);

    if (isMidi (style) || plan.numSamples > maxWavSamples)
        return false;

    return Cache::CacheFile::writeThroughTemporary (target, [&] (juce::OutputStream& stream)
    {
        auto* borrowed = new BorrowedStream (stream);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            borrowed, sampleRate, juce::AudioChannelSet::mono(), wavBits, createCueMetadata (plan, cueNames), 0));

        if (writer == nullptr)
        {
            delete borrowed;   // not taken over
            return false;
        }

        juce::HeapBlock<float> chunk (chunkSamples);
        const float* channels[] = { chunk.get() };

        for (juce::int64 first = 0; first < plan.numSamples; first += chunkSamples)
        {
            const auto num = static_cast<int> (std::min<juce::int64> (chunkSamples, plan.numSamples - first));
            renderSamples (plan, style, first, chunk.get(), num);

            if (! writer->writeFromFloatArrays (channels, 1, num))
                return false;

            if (carryOn && ! carryOn (static_cast<double> (first + num) / static_cast<double> (plan.numSamples)))
                return false;
        }

        writer.reset();   // completes the header
        return true;
    });
}

bool writeFile (const juce::File& target, const Arrangement& song, Style style, Tempo tempo, double sampleRate,
                const juce::StringArray& blockNames, const juce::String& trackName)
{
    if (isMidi (style))
        return MidiFileWriter::writeFile (target, createMidiSequence (song.blocks, song.lengths, style, blockNames), trackName,
                                          tempo.meter);

    return writeWavFile (target, song.blocks, song.lengths, style, tempo, sampleRate, blockNames);
}

juce::StringArray blockNamesOf (Global::State& global)
{
    const auto& song = global.current;
    return numberedBlockNames (song.blocks, [&] (Block::Type type) { return global.getBlockName (type, song.genre); });
}

//==============================================================================
Export exportToCache (Global::State& global, Tempo tempo, double sampleRate, juce::Time now)
{
    global.clearTempCache();

    Style style;

    if (! styleFromText (global.getSetting (global.guide).toString(), style))
        return {};

    const auto& song = global.current;
    const auto names = blockNamesOf (global);
    const auto name = fileName (now);

    Export result;
    result.file = Cache::getDirectory().getChildFile (name + extensionOf (style));
    result.written = writeFile (result.file, song, style, tempo, sampleRate, names, name);
    return result;
}
} // namespace GuideTrack
