// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using T = Block::Type;

namespace
{
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto inf = std::numeric_limits<double>::infinity();
constexpr auto largest = std::numeric_limits<double>::max();

constexpr double smoothing = 0.01; // seconds of ramp

/** Samples of ramp the processor uses at a rate. */
int rampLength (double rate) { return static_cast<int> (std::floor (smoothing * rate)); }

/** Whatever a host hands over, the processor can only lower the level: every
    sample comes out finite and no louder than it went in. */
class HostileHostTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();

        // A 4-bar Verse (bars 0-4) that plays, then a 4-bar Chorus (bars 4-8) that is muted.
        setSong (Arrangement ("VC", Genre::PopRockDisco, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four)));
        processor->state.local.setMuteMask (T::Chorus, { true, 0, 4, 4 });
        processor->state.local.setMuteMask (T::Verse, { false, 0, 4, 4 });
        processor->state.local.bigMuteMask.store ({ false, 0, 8, 8 });
        setSmoothing (smoothing);
        processor->meterViewers = 1; // the meters' code runs too
    }

    /** Fills every channel with noise of at most unit magnitude, runs it through
        one block and checks the output against the input, sample by sample. */
    void processNoiseAndCheck (juce::AudioBuffer<float>& buffer, int seed = 1)
    {
        juce::Random random (seed);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        const juce::AudioBuffer<float> input (buffer);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        expectOnlyLowered (input, buffer);
    }

    static void expectOnlyLowered (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
    {
        ASSERT_EQ (output.getNumChannels(), input.getNumChannels());
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto out = output.getSample (c, i);
                ASSERT_TRUE (std::isfinite (out)) << "channel " << c << ", sample " << i;
                ASSERT_LE (std::abs (out), std::abs (input.getSample (c, i))) << "channel " << c << ", sample " << i;
            }
        }
    }

    /** A playing host at a sane position and tempo. */
    void resetPlayHead (double ppq, double bpm)
    {
        playHead.reportsNothing = false;
        playHead.reportsTempo = true;
        playHead.reportsPpq = true;
        playHead.playing = true;
        playHead.ppqPosition = ppq;
        playHead.bpm = bpm;
    }

    /** The transport the processor publishes is always one it can use. */
    void expectSaneTransport() const
    {
        const auto bpm = processor->dawInfo.bpm.load();
        const auto position = processor->dawInfo.position.load();
        EXPECT_GE (bpm, DawInfo::minBpm);
        EXPECT_LE (bpm, DawInfo::maxBpm);
        EXPECT_TRUE (std::isfinite (position));
        EXPECT_GE (position, 0.0);
        EXPECT_LT (position, 8.0);
    }

    /** A block at the start of the muted Chorus: its ramp down takes rampLength (rate) samples. */
    void expectRampDownFromTheStart (double rate)
    {
        playHead.ppqPosition = ppqOfBar (4);
        const auto length = rampLength (rate);
        const auto output = processOnes (length + 64);

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (output.getSample (channel, 0), 1.0f - 1.0f / static_cast<float> (length), 1.0e-5f);
            EXPECT_GT (output.getSample (channel, length - 2), 0.0f);
            EXPECT_EQ (output.getSample (channel, length - 1), 0.0f);
            EXPECT_EQ (output.getMagnitude (channel, length - 1, 65), 0.0f);
        }
    }
};
} // namespace

TEST_F (HostileHostTest, EmptyBuffersPassWithoutTouchingTheRamps)
{
    std::vector<float> left (16, 0.5f), right (16, 0.5f);
    float* realChannels[] = { left.data(), right.data() };
    float* nullChannels[] = { nullptr, nullptr };

    struct Case { const char* what; std::function<juce::AudioBuffer<float>()> make; };

    const Case cases[] = {
        { "default constructed", [] { return juce::AudioBuffer<float>(); } },
        { "no channels", [] { return juce::AudioBuffer<float> (0, 512); } },
        { "no samples", [] { return juce::AudioBuffer<float> (2, 0); } },
        { "many channels, no samples", [] { return juce::AudioBuffer<float> (32, 0); } },
        { "referring to channels, no samples", [&] { return juce::AudioBuffer<float> (realChannels, 2, 0); } },
        { "referring to null channels, no samples", [&] { return juce::AudioBuffer<float> (nullChannels, 2, 0); } },
    };

    // At rest in the Verse, at the Chorus (where a ramp would start), and past the song's end.
    const double bars[] = { 2.0, 4.0, 100.0 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const auto bar : bars)
        {
            playHead.ppqPosition = ppqOfBar (bar);
            auto buffer = c.make();
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getNumSamples() * buffer.getNumChannels(), 0);
        }
    }

    EXPECT_EQ (left, std::vector<float> (16, 0.5f));
    EXPECT_EQ (right, std::vector<float> (16, 0.5f));

    // Empty blocks took no step of any ramp: back in the Verse the gain is whole,
    // and the Chorus ramps down from the first sample as if they never came.
    playHead.ppqPosition = ppqOfBar (2);
    EXPECT_EQ (processOnes (64).getMagnitude (0, 64), 1.0f);
    expectRampDownFromTheStart (sampleRate);
}

TEST_F (HostileHostTest, BlockSizesAnnouncedAsNothing)
{
    // Some hosts announce no block size, or a nonsense one, and then send what they like.
    for (const auto announced : { 0, -1, std::numeric_limits<int>::min(), 1 })
    {
        SCOPED_TRACE (announced);
        prepare (sampleRate, announced);
        int seed = 0;

        for (const auto samples : { 1, 64, 512, 8192 })
        {
            for (const auto bar : { 2.0, 3.99, 5.0 })
            {
                playHead.ppqPosition = ppqOfBar (bar);
                juce::AudioBuffer<float> buffer (2, samples);
                processNoiseAndCheck (buffer, ++seed);
                expectSaneTransport();
            }
        }

        // And the ramps still take the smoothing time.
        playHead.ppqPosition = ppqOfBar (2);
        EXPECT_EQ (processOnes (4096).getSample (0, 4095), 1.0f);
        expectRampDownFromTheStart (sampleRate);
    }
}

TEST_F (HostileHostTest, BlocksLargerThanPreparedAndMoreChannelsThanTheBuses)
{
    prepare (sampleRate, 64);

    struct Case { const char* what; int samples; int channels; double bar; };

    const Case cases[] = {
        { "8192 samples, stereo, crossing into the Chorus", 8192, 2, 3.95 },
        { "8192 samples, eight channels, crossing into the Chorus", 8192, 8, 3.95 },
        { "a second, stereo, at rest", 48000, 2, 1.0 },
        { "a second, muted", 48000, 2, 5.0 },
        { "one sample, 32 channels", 1, 32, 4.0 },
        { "64 samples, 64 channels, ramping", 64, 64, 4.0 },
        { "65536 samples, six channels, across the song's end", 65536, 6, 7.9 },
    };

    int seed = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        playHead.ppqPosition = ppqOfBar (c.bar);
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        processNoiseAndCheck (buffer, ++seed);

        for (int channel = processor->getTotalNumInputChannels(); channel < c.channels; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, c.samples), 0.0f) << channel;

        expectSaneTransport();
    }

    // The long block switches where the bar line falls, 0.05 bars (4800 samples) in.
    playHead.ppqPosition = ppqOfBar (2);
    processOnes (64);
    playHead.ppqPosition = ppqOfBar (3.95);
    const auto output = processOnes (8192);
    EXPECT_EQ (output.getSample (0, 4790), 1.0f);
    EXPECT_LT (output.getSample (0, 4810), 1.0f);
    EXPECT_EQ (output.getMagnitude (0, 4800 + rampLength (sampleRate) + 1, 8192 - 4800 - rampLength (sampleRate) - 1), 0.0f);
}

TEST_F (HostileHostTest, PlayHeadsThatReportNonsense)
{
    struct Case
    {
        const char* what;
        bool reportsNothing;
        double bpm, ppq;
        double expectedBpm, expectedPosition; // bars
    };

    // Before each case the host reports bar 2 at 120 BPM; what cannot be used keeps that.
    const auto songEnd = 8.0 - 0.000001;

    const Case cases[] = {
        { "nothing at all", true, 90.0, 20.0, 120.0, 2.0 },
        { "NaN tempo", false, notANumber, 12.0, 120.0, 3.0 },
        { "infinite tempo", false, inf, 12.0, 120.0, 3.0 },
        { "negatively infinite tempo", false, -inf, 12.0, 120.0, 3.0 },
        { "huge tempo", false, largest, 12.0, DawInfo::maxBpm, 3.0 },
        { "hugely negative tempo", false, -largest, 12.0, DawInfo::minBpm, 3.0 },
        { "zero tempo", false, 0.0, 12.0, DawInfo::minBpm, 3.0 },
        { "the smallest tempo", false, std::numeric_limits<double>::denorm_min(), 12.0, DawInfo::minBpm, 3.0 },
        { "NaN position", false, 100.0, notANumber, 100.0, 2.0 },
        { "infinite position", false, 100.0, inf, 100.0, 2.0 },
        { "negatively infinite position", false, 100.0, -inf, 100.0, 2.0 },
        { "huge position", false, 100.0, largest, 100.0, songEnd },
        { "1e300 quarter notes", false, 100.0, 1.0e300, 100.0, songEnd },
        { "negative position", false, 100.0, -3.0, 100.0, 0.0 },
        { "hugely negative position", false, 100.0, -largest, 100.0, 0.0 },
        { "both NaN", false, notANumber, notANumber, 120.0, 2.0 },
        { "both infinite", false, inf, -inf, 120.0, 2.0 },
    };

    int seed = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        resetPlayHead (ppqOfBar (2), 120.0);
        processOnes (64);

        playHead.reportsNothing = c.reportsNothing;
        playHead.bpm = c.bpm;
        playHead.ppqPosition = c.ppq;

        // Blocks of several sizes, so that ramps start, run and end under the nonsense.
        for (const auto samples : { 1, 64, 480, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, samples);
            processNoiseAndCheck (buffer, ++seed);
            expectSaneTransport();
        }

        EXPECT_EQ (processor->dawInfo.bpm.load(), c.expectedBpm);
        EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), c.expectedPosition);
        EXPECT_EQ (processor->dawInfo.globalInfo->bpm.load(), c.expectedBpm);
    }

    // Without any play head the last transport stays, and the audio stays clean.
    resetPlayHead (ppqOfBar (5), 140.0);
    processOnes (64);
    processor->setPlayHead (nullptr);

    for (const auto samples : { 1, 64, 4096 })
    {
        juce::AudioBuffer<float> buffer (2, samples);
        processNoiseAndCheck (buffer, ++seed);
    }

    EXPECT_EQ (processor->dawInfo.bpm.load(), 140.0);
    EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), 5.0);

    // Re-preparing without a play head starts from the default tempo.
    prepare (sampleRate, 512);
    EXPECT_EQ (processor->dawInfo.bpm.load(), DawInfo::defaultBpm);

    // Nor does a play head with a nonsense tempo reach prepareToPlay's reading.
    processor->setPlayHead (&playHead);

    for (const auto bpm : { notANumber, inf, -inf })
    {
        playHead.bpm = bpm;
        prepare (sampleRate, 512);
        EXPECT_EQ (processor->dawInfo.bpm.load(), DawInfo::defaultBpm) << bpm;
    }
}

TEST_F (HostileHostTest, EverySampleRateFrom8To384Kilohertz)
{
    const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                             88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        prepare (rate, 64);
        EXPECT_EQ (processor->dawInfo.sampleRate.load(), rate);

        playHead.ppqPosition = ppqOfBar (2);
        EXPECT_EQ (processOnes (64).getMagnitude (0, 64), 1.0f);
        expectRampDownFromTheStart (rate);

        // A block across the bar line, then noise wherever the play head jumps.
        playHead.ppqPosition = ppqOfBar (3.9);
        juce::AudioBuffer<float> crossing (2, static_cast<int> (rate / 2));
        processNoiseAndCheck (crossing, 1);

        juce::Random random (static_cast<juce::int64> (rate));

        for (int round = 0; round < 20; ++round)
        {
            playHead.ppqPosition = random.nextDouble() * 40.0 - 4.0;
            juce::AudioBuffer<float> buffer (2, random.nextInt (2048));
            processNoiseAndCheck (buffer, round);
        }
    }
}

TEST_F (HostileHostTest, RatesNoHostShouldAnnounce)
{
    struct Case { double rate; bool usable; };

    const Case cases[] = {
        { 0.0, false }, { -48000.0, false }, { notANumber, false }, { inf, false }, { -inf, false },
        { 1.0, true }, { 1.0e300, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        prepare (sampleRate, 64);
        playHead.ppqPosition = ppqOfBar (2);
        processOnes (64);

        prepare (c.rate, 64);

        // What cannot be a rate leaves the one before in place, ramps included.
        if (! c.usable)
        {
            EXPECT_EQ (processor->dawInfo.sampleRate.load(), sampleRate);
            expectRampDownFromTheStart (sampleRate);
        }

        for (const auto bar : { 2.0, 3.99, 4.0, 5.0, 100.0 })
        {
            playHead.ppqPosition = ppqOfBar (bar);
            juce::AudioBuffer<float> buffer (2, 512);
            processNoiseAndCheck (buffer);
            expectSaneTransport();
        }
    }
}

TEST_F (HostileHostTest, PreparingAgainWhileARampRuns)
{
    const double rates[] = { 8000.0, 44100.0, 96000.0, 384000.0 };

    for (const auto from : rates)
    {
        for (const auto to : rates)
        {
            SCOPED_TRACE (juce::String (from) + " to " + juce::String (to));
            prepare (from, 64);

            // Half-way down a ramp into the muted Chorus.
            playHead.ppqPosition = ppqOfBar (2);
            processOnes (64);
            playHead.ppqPosition = ppqOfBar (4);
            const auto half = processOnes (rampLength (from) / 2);
            ASSERT_GT (half.getSample (0, half.getNumSamples() - 1), 0.0f);
            ASSERT_LT (half.getSample (0, half.getNumSamples() - 1), 1.0f);

            // The host prepares again: the ramps start over, at the new rate's length.
            prepare (to, 64);
            EXPECT_EQ (processor->dawInfo.sampleRate.load(), to);
            expectRampDownFromTheStart (to);

            juce::AudioBuffer<float> buffer (2, 1024);
            playHead.ppqPosition = ppqOfBar (3.99);
            processNoiseAndCheck (buffer);
        }
    }
}

TEST_F (HostileHostTest, StateTheHostMangledIsRefusedAndChangesNothing)
{
    // The chunk of a fresh instance: were any of its mangled forms taken, the
    // state would visibly go back to it.
    juce::MemoryBlock fresh;
    processor->getStateInformation (fresh);
    ASSERT_GT (fresh.getSize(), 64u);

    processor->state.setArrangement (*Arrangement ("Kept Song", Genre::JazzBlues, { T::Intro, T::Outro },
                                                   std::vector<Length> (8, Length::Twelve)).encrypt());
    processor->state.local.setMuteMask (T::Intro, { false, 1, 3, 12 });
    processor->state.local.collapsed = true;

    juce::MemoryBlock before;
    processor->getStateInformation (before);
    ASSERT_NE (before, fresh);

    juce::Random random (7);

    auto noise = [&random] (size_t size)
    {
        juce::MemoryBlock block (size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    };

    auto withHeader = [] (juce::MemoryBlock block, juce::uint32 length)
    {
        const char magic[] = { 'V', 'C', '2', '!' };
        block.ensureSize (8);
        block.copyFrom (magic, 0, 4);
        const juce::uint32 littleEndian = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&littleEndian, 4, 4);
        return block;
    };

    auto prefix = [] (const juce::MemoryBlock& block, size_t size) { return juce::MemoryBlock (block.getData(), size); };

    const auto xmlLength = static_cast<juce::uint32> (fresh.getSize() - 9);
    const auto halfFresh = prefix (fresh, fresh.getSize() / 2);

    struct Case { juce::String what; juce::MemoryBlock chunk; };
    std::vector<Case> cases = {
        { "a megabyte of noise", noise (1024 * 1024) },
        { "the header, then a megabyte of noise", withHeader (noise (1024 * 1024), 1024 * 1024 - 8) },
        { "the header, then noise, with the largest length", withHeader (noise (4096), 0xffffffffu) },
        { "half a chunk, its length field as whole", withHeader (halfFresh, xmlLength) },
        { "half a chunk, a length beyond any chunk", withHeader (halfFresh, 0x7fffffffu) },
        { "the header alone, a length of the whole chunk", withHeader ({}, xmlLength) },
        { "the header and one byte, a length of the whole chunk", withHeader (prefix (fresh, 9), xmlLength) },
    };

    for (size_t size = 0; size <= 16; ++size)
    {
        cases.push_back ({ "the first " + juce::String (size) + " bytes of a chunk", prefix (fresh, size) });
        cases.push_back ({ juce::String (size) + " bytes of noise", noise (size) });

        if (size >= 8)
            cases.push_back ({ "the header and " + juce::String (size - 8) + " bytes of noise, a length of the whole chunk",
                               withHeader (noise (size), xmlLength) });
    }

    // What the kept state plays: the Intro audible in its bars 1 to 3, a block
    // across bar 3 ramping down into the muted rest.
    const auto play = [this]
    {
        playHead.ppqPosition = ppqOfBar (2);
        processOnes (4096);
        playHead.ppqPosition = ppqOfBar (2.9);
        return processOnes (19200);
    };

    const auto played = play();
    ASSERT_EQ (played.getSample (0, 0), 1.0f);
    ASSERT_EQ (played.getSample (0, 19199), 0.0f);

    auto expectUnchanged = [&] (const juce::String& what)
    {
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (after, before) << what;

        // The audio too, sample for sample, finite as before.
        const auto output = play();

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (output.getReadPointer (channel), played.getReadPointer (channel), sizeof (float) * 19200), 0) << what;
    };

    for (const auto& c : cases)
    {
        // On the message thread and on a host's own thread.
        processor->setStateInformation (c.chunk.getData(), static_cast<int> (c.chunk.getSize()));
        expectUnchanged (c.what + " (message thread)");

        std::thread host ([&] { processor->setStateInformation (c.chunk.getData(), static_cast<int> (c.chunk.getSize())); });
        host.join();
        expectUnchanged (c.what + " (host thread)");
    }

    // No data at all, or a size that cannot be.
    const std::pair<const void*, int> odd[] = {
        { nullptr, 0 }, { nullptr, 16 }, { nullptr, 1 << 20 }, { before.getData(), -1 }, { before.getData(), std::numeric_limits<int>::min() },
    };

    for (const auto& [data, size] : odd)
    {
        processor->setStateInformation (data, size);
        expectUnchanged ("size " + juce::String (size));
    }

    // The instance still restores a chunk of its own and plays on.
    processor->setStateInformation (fresh.getData(), static_cast<int> (fresh.getSize()));
    juce::MemoryBlock restored;
    processor->getStateInformation (restored);
    EXPECT_EQ (restored, fresh);
}
