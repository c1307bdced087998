// SPDX-License-Identifier: GPL-3.0-or-later
// The built bundle driven through the VST3 interfaces themselves, the way
// Ardour 7.3 drives it on a mono track with strict I/O (as seen in its
// exports): the buses stay stereo, the track's channel is the first input and
// the first output at once, the second input is a buffer of the host's, the
// second output one the host throws away, and the blocks are at most the
// prepared size but split where the host's timeline asks. Whatever lies in the
// second input, the track's channel comes out exactly as the song says, and
// nothing is written beyond a block. (A block larger than the prepared size,
// which the VST3 interfaces forbid, the framework's wrapper copies into
// buffers of the prepared size, past their end, before the plug-in sees it:
// no block function can undo that, and Ardour sends none.)

#include "PluginHost.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr double samplesPerBar = sampleRate * 60.0 / bpm * 4.0;
constexpr int preparedSize = 1024;
constexpr int guardSize = 64;
constexpr float guardValue = 7.0f; // no sample the plug-in writes is ever this

// The block sizes of a render that starts 256 samples into a cycle.
const std::vector<int> ardourBlocks { 768, 256, 1024, 1024, 1024, 333, 691, 1024 };

/** One buffer of the host's, with a guard zone behind the block. */
struct HostChannel
{
    HostChannel() : samples (preparedSize + guardSize, guardValue) {}

    float* data() { return samples.data(); }

    bool guardIntact (int numSamples) const
    {
        for (auto i = static_cast<size_t> (numSamples); i < samples.size(); ++i)
            if (samples[i] != guardValue)
                return false;

        return true;
    }

    std::vector<float> samples;
};

float testSignal (juce::int64 sample)
{
    return (sample / 24) % 2 == 0 ? 0.5f : -0.5f;
}

class HostedArdourBlocks : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostHarness::load (juce::File (VELARIN_TEST_BUNDLE), sampleRate, preparedSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        // The Chorus (bars 36 to 44 of the default song) muted.
        auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (*plugin));
        ASSERT_NE (xml, nullptr);
        auto* chorus = xml->getChildByName ("Local")->getChildByName ("MuteMask1");
        ASSERT_NE (chorus, nullptr);
        chorus->setAttribute ("muted", 1);
        HostHarness::setPluginChunk (*plugin, HostHarness::xmlToChunk (*xml));

        // The framework's host sets the processing up: stereo buses, 1,024 samples at most.
        plugin->prepareToPlay (sampleRate, preparedSize);

        struct ComponentOf : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
            }

            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        plugin->getExtensions (visitor);
        ASSERT_NE (visitor.component, nullptr);
        ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)),
                   Steinberg::kResultOk);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->release();

        plugin.reset();
    }

    enum class Expect
    {
        open,
        muted,
        anything // while the gain ramps
    };

    /** Plays from host bar `from` in Ardour's blocks and checks each one. */
    void playFrom (double from, Expect expect)
    {
        const auto secondInput = GetParam();
        auto sample = static_cast<juce::int64> (from * samplesPerBar);
        int blockIndex = 0;

        for (const auto numSamples : ardourBlocks)
        {
            SCOPED_TRACE ("block " + std::to_string (blockIndex++) + " of " + std::to_string (numSamples) + " samples");
            HostChannel track, hostsInput, discarded;

            for (int i = 0; i < numSamples; ++i)
            {
                track.samples[static_cast<size_t> (i)] = testSignal (sample + i);
                hostsInput.samples[static_cast<size_t> (i)] = secondInput;
            }

            std::array<float*, 2> inputs { track.data(), hostsInput.data() };
            std::array<float*, 2> outputs { track.data(), discarded.data() };
            Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
            inputBus.numChannels = outputBus.numChannels = 2;
            inputBus.channelBuffers32 = inputs.data();
            outputBus.channelBuffers32 = outputs.data();

            Steinberg::Vst::ProcessContext context {};
            context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid
                          | Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
            context.sampleRate = sampleRate;
            context.tempo = bpm;
            context.projectTimeSamples = sample;
            context.projectTimeMusic = static_cast<double> (sample) / samplesPerBar * 4.0;
            context.timeSigNumerator = context.timeSigDenominator = 4;

            Steinberg::Vst::ProcessData data;
            data.processMode = Steinberg::Vst::kOffline;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            data.processContext = &context;

            ASSERT_EQ (processor->process (data), Steinberg::kResultOk);

            for (int i = 0; i < numSamples && expect != Expect::anything; ++i)
                ASSERT_EQ (track.samples[static_cast<size_t> (i)], expect == Expect::muted ? 0.0f : testSignal (sample + i))
                    << "sample " << i;

            EXPECT_TRUE (track.guardIntact (numSamples));
            EXPECT_TRUE (hostsInput.guardIntact (numSamples));
            EXPECT_TRUE (discarded.guardIntact (numSamples));
            sample += numSamples;
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

TEST_P (HostedArdourBlocks, TheTracksChannelIsExactlyTheSong)
{
    ASSERT_NO_FATAL_FAILURE (playFrom (30.0, Expect::open));     // the Bridge sounds
    ASSERT_NO_FATAL_FAILURE (playFrom (37.0, Expect::anything)); // into the Chorus, ramping down
    ASSERT_NO_FATAL_FAILURE (playFrom (38.0, Expect::muted));
}

// What the host leaves in the second input: Ardour's silence, or what a host
// might leave in a buffer it does not fill.
INSTANTIATE_TEST_SUITE_P (SecondInput, HostedArdourBlocks,
                          ::testing::Values (0.0f, 5e25f, std::numeric_limits<float>::quiet_NaN()),
                          [] (const auto& param)
                          {
                              const auto value = param.param;
                              return value == 0.0f ? std::string ("Silence") : value == value ? std::string ("Huge") : std::string ("NaN");
                          });
} // namespace
