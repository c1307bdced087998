// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's main job as a host sees it: the built bundle, loaded through
// the framework's VST3 hosting, mutes its track over exactly the bars its
// masks say, with ramps of the chosen smoothing time.

#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr double samplesPerBar = sampleRate * 60.0 / bpm * 4.0; // 96000
constexpr int blockSize = 441; // odd, so that bar lines fall inside blocks

// The default arrangement: Intro 0-8, Verse 8-24, Bridge 24-32, Pre-Chorus 32-36,
// Chorus 36-44, Verse 44-52, Pre-Chorus 52-56, Chorus 56-64, Break 64-80,
// Chorus 80-96, Outro 96-104.

struct Edge
{
    double bar;   // in bars of the rendered stretch, counted from its first sample
    bool toMuted;
};

class HostedMutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostHarness::load (juce::File (VELARIN_TEST_BUNDLE), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        plugin.reset();
    }

    /** Changes the plug-in's saved state and hands it back, as a project would. */
    template <typename Edit>
    void editState (Edit&& edit)
    {
        auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (*plugin));
        ASSERT_NE (xml, nullptr);
        edit (*xml);
        HostHarness::setPluginChunk (*plugin, HostHarness::xmlToChunk (*xml));
    }

    static void setMask (juce::XmlElement& xml, const juce::String& name, bool muted, double begin, double end, double length)
    {
        auto* mask = xml.getChildByName ("Local")->getChildByName (name);
        mask->setAttribute ("muted", muted ? 1 : 0);
        mask->setAttribute ("begin", begin);
        mask->setAttribute ("end", end);
        mask->setAttribute ("length", length);
    }

    /** Renders a square wave of +-0.5 from host bar `from` to host bar `to` and
        returns the gain the plug-in applied to every sample of channel 0. */
    std::vector<float> renderGains (double from, double to)
    {
        const auto numSamples = static_cast<int> ((to - from) * samplesPerBar);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, (i / 24) % 2 == 0 ? 0.5f : -0.5f); // 1 kHz

        HostHarness::PlayHead playHead;
        playHead.bpm = bpm;
        playHead.ppqPosition = from * 4.0;

        // Stopped at the start first, so that the gain has settled where playback begins.
        juce::AudioBuffer<float> preRoll (2, 4096);
        HostHarness::render (*plugin, preRoll, playHead, blockSize);

        playHead.playing = true;
        HostHarness::render (*plugin, buffer, playHead, blockSize);

        std::vector<float> gains (static_cast<size_t> (numSamples));

        for (int i = 0; i < numSamples; ++i)
        {
            const auto input = (i / 24) % 2 == 0 ? 0.5f : -0.5f;
            gains[static_cast<size_t> (i)] = buffer.getSample (0, i) / input;
            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << i;
        }

        return gains;
    }

    /** The gains are exactly 1 (audible) or 0 (muted) everywhere but at the
        edges, where each change starts within two samples of the bar line and
        ramps linearly over rampLength samples. */
    static void expectMuting (const std::vector<float>& gains, bool startMuted, const std::vector<Edge>& edges, int rampLength)
    {
        auto level = startMuted ? 0.0f : 1.0f;
        size_t next = 0;

        auto firstChange = [&gains] (size_t from, float value)
        {
            while (from < gains.size() && gains[from] == value)
                ++from;

            return from;
        };

        for (const auto& edge : edges)
        {
            const auto ideal = static_cast<long> (std::llround (edge.bar * samplesPerBar));
            const auto change = firstChange (next, level);
            ASSERT_LT (change, gains.size()) << "no edge near bar " << edge.bar;
            EXPECT_LE (std::abs (static_cast<long> (change) - ideal), 2) << "edge at bar " << edge.bar;

            const auto target = edge.toMuted ? 0.0f : 1.0f;

            for (int j = 0; j + 1 < rampLength; ++j)
            {
                const auto gain = gains[change + static_cast<size_t> (j)];
                ASSERT_TRUE (gain > 0.0f && gain < 1.0f) << "bar " << edge.bar << ", ramp sample " << j << ": " << gain;
            }

            ASSERT_EQ (gains[change + static_cast<size_t> (juce::jmax (0, rampLength - 1))], target) << "bar " << edge.bar;

            next = change + static_cast<size_t> (juce::jmax (1, rampLength));
            level = target;
        }

        EXPECT_EQ (firstChange (next, level), gains.size()) << "an unexpected change after the last edge";
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostedMutingTest, AMutedTypeIsSilentExactlyOverItsBars)
{
    editState ([] (juce::XmlElement& xml) { setMask (xml, "MuteMask1", true, 0, 8, 8); }); // Chorus

    // Bars 34 to 46 hold the Chorus of bars 36 to 44; default smoothing 1 ms: 48 samples.
    expectMuting (renderGains (34, 46), false, { { 2, true }, { 10, false } }, 48);
}

TEST_F (HostedMutingTest, TheWholeSongMaskNarrowsWhatSounds)
{
    editState ([] (juce::XmlElement& xml) { setMask (xml, "BigMuteMask", false, 40, 60, 104); });

    expectMuting (renderGains (38, 62), true, { { 2, false }, { 22, true } }, 48);
}

TEST_F (HostedMutingTest, MaskEdgesInsideABlockAndASlowerRamp)
{
    editState ([] (juce::XmlElement& xml)
    {
        setMask (xml, "MuteMask6", false, 2, 6, 8); // Outro, bars 96-104: audible 98-102
        xml.getChildByName ("Local")->setAttribute ("smooth", 0.01);
    });

    // Bar 95 still lies in the Chorus (80-96), which sounds.
    expectMuting (renderGains (95, 103.5), false, { { 1, true }, { 3, false }, { 7, true } }, 480);
}

TEST_F (HostedMutingTest, TheDawStartPositionShiftsEverything)
{
    editState ([] (juce::XmlElement& xml)
    {
        setMask (xml, "MuteMask1", true, 0, 8, 8);
        xml.getChildByName ("Global")->setAttribute ("posOffset", 4.0);
    });

    // The Chorus of song bars 36-44 now sounds at host bars 40-48.
    expectMuting (renderGains (38, 50), false, { { 2, true }, { 10, false } }, 48);
}

TEST_F (HostedMutingTest, InstantSmoothingJumps)
{
    editState ([] (juce::XmlElement& xml)
    {
        setMask (xml, "MuteMask3", true, 0, 8, 8); // Bridge, bars 24-32
        xml.getChildByName ("Local")->setAttribute ("smooth", 0.0);
    });

    expectMuting (renderGains (23, 33), false, { { 1, true }, { 9, false } }, 0);
}

//==============================================================================
namespace
{
class HostedStateTest : public ::testing::Test
{
protected:
    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = HostHarness::load (juce::File (VELARIN_TEST_BUNDLE), 48000.0, 512, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    static juce::String globalOf (juce::AudioPluginInstance& plugin, const char* property)
    {
        const auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (plugin));
        return xml == nullptr ? juce::String() : xml->getChildByName ("Global")->getStringAttribute (property);
    }

    static juce::String localOf (juce::AudioPluginInstance& plugin)
    {
        const auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (plugin));
        return xml == nullptr ? juce::String() : xml->getChildByName ("Local")->toString();
    }

    /** The first instance's chunk with another arrangement, start position, masks and chords. */
    static juce::MemoryBlock projectChunk (juce::AudioPluginInstance& plugin, const juce::String& key)
    {
        auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (plugin));
        auto* global = xml->getChildByName ("Global");
        global->setAttribute ("key", key);
        global->setAttribute ("posOffset", 8.0);
        global->getChildByName ("theme")->getChildByName ("Color12")->setAttribute ("r", 1.0);

        auto* local = xml->getChildByName ("Local");
        local->setAttribute ("Collapsed", 1);
        local->getChildByName ("MuteMask0")->setAttribute ("muted", 1);
        local->getChildByName ("MidiTrack")->getChildByName ("MidiBlock7")->createNewChildElement ("MidiChord0")->setAttribute ("note5", 1);
        return HostHarness::xmlToChunk (*xml);
    }

    /** Whether the plug-in lets the tone through at host bar `bar` (120 BPM, 48 kHz). */
    static std::vector<bool> soundsAt (juce::AudioPluginInstance& plugin, std::initializer_list<double> bars)
    {
        std::vector<bool> sounds;

        for (const auto bar : bars)
        {
            HostHarness::PlayHead playHead;
            playHead.ppqPosition = bar * 4.0;
            auto buffer = HostHarness::makeTone (2, 4096, 48000.0);
            HostHarness::render (plugin, buffer, playHead, 512); // stopped: the gain settles where it is
            sounds.push_back (buffer.getMagnitude (0, 2048, 2048) > 0.1f);
        }

        return sounds;
    }

    // Share keys of a project's song, an Intro of 4 bars and an Outro of 8,
    // and of another project's, a lone Outro.
    static constexpr const char* projectKey = "From_Project$Velarin$4sGJspn6wDEdiM$";
    static constexpr const char* otherKey = "Other_Project$Velarin$cTHSJFMUIt6c$";
};
} // namespace

TEST_F (HostedStateTest, ALoneInstanceRestoresTheWholeProject)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto validKey = globalOf (*first, "key").replace ("Default", "From_Project");
    const auto chunk = projectChunk (*first, validKey);

    auto restored = load();
    first.reset(); // the restored instance is now alone, as in a freshly opened project
    HostHarness::setPluginChunk (*restored, chunk);

    EXPECT_EQ (globalOf (*restored, "key"), validKey);
    EXPECT_EQ (globalOf (*restored, "posOffset"), "8.0");
    EXPECT_TRUE (localOf (*restored).contains ("Collapsed=\"1\""));

    // Restoring what it saves, it saves the same bytes again.
    const auto resaved = HostHarness::getPluginChunk (*restored);
    HostHarness::setPluginChunk (*restored, resaved);
    EXPECT_EQ (HostHarness::getPluginChunk (*restored), resaved);
}

TEST_F (HostedStateTest, ALaterInstanceRestoresOnlyItsOwnState)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // The project's first restore puts its song in place; a later one only its own part.
    HostHarness::setPluginChunk (*first, HostHarness::getPluginChunk (*first));
    const auto keyBefore = globalOf (*first, "key");
    const auto chunk = projectChunk (*first, keyBefore.replace ("Default", "Elsewhere"));
    HostHarness::setPluginChunk (*second, chunk);

    EXPECT_EQ (globalOf (*first, "key"), keyBefore);
    EXPECT_EQ (globalOf (*second, "key"), keyBefore);
    EXPECT_EQ (globalOf (*second, "posOffset"), "0.0");
    EXPECT_TRUE (localOf (*second).contains ("Collapsed=\"1\""));
    EXPECT_FALSE (localOf (*first).contains ("Collapsed=\"1\""));
}

TEST_F (HostedStateTest, CorruptChunksChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto before = HostHarness::getPluginChunk (*plugin);

    juce::Random random (8);
    juce::MemoryBlock noise (1 << 20);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    for (const auto& chunk : { juce::MemoryBlock(), juce::MemoryBlock (before.getData(), 8),
                               juce::MemoryBlock (before.getData(), before.getSize() / 3), noise })
    {
        HostHarness::setPluginChunk (*plugin, chunk);
        EXPECT_EQ (HostHarness::getPluginChunk (*plugin), before);
    }
}

TEST_F (HostedStateTest, InstancesShareTheArrangementAndANewOneCopiesTheFirstTrack)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto key = globalOf (*first, "key").replace ("Default", "Shared");
    HostHarness::setPluginChunk (*first, projectChunk (*first, key));

    auto second = load();
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (globalOf (*second, "key"), key);

    const auto trackOf = [] (juce::AudioPluginInstance& plugin)
    {
        const auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (plugin));
        return xml->getChildByName ("Local")->getChildByName ("MidiTrack")->toString();
    };

    EXPECT_TRUE (trackOf (*first).contains ("note5=\"1\""));
    EXPECT_EQ (trackOf (*second), trackOf (*first));
}

TEST_F (HostedStateTest, AHostThatMakesEveryInstanceFirstGetsTheProjectsSong)
{
    // The project: four tracks, each muting the Outro or not, its song an Intro
    // of 4 bars and an Outro. Saved in one process...
    std::vector<juce::MemoryBlock> chunks;

    {
        auto saver = load();
        ASSERT_NE (saver, nullptr);

        for (int track = 0; track < 4; ++track)
        {
            auto xml = HostHarness::chunkToXml (projectChunk (*saver, projectKey));
            xml->getChildByName ("Local")->getChildByName ("MuteMask6")->setAttribute ("muted", track < 2 ? 1 : 0);
            chunks.push_back (HostHarness::xmlToChunk (*xml));
        }
    }

    // ... and opened in another, whose host makes all four before it restores any.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> tracks;

    for (int track = 0; track < 4; ++track)
    {
        tracks.push_back (load());
        ASSERT_NE (tracks.back(), nullptr);
        tracks.back()->prepareToPlay (48000.0, 512);
    }

    for (int track = 0; track < 4; ++track)
        HostHarness::setPluginChunk (*tracks[static_cast<size_t> (track)], chunks[static_cast<size_t> (track)]);

    // The project's song plays, 8 bars after the host's start: the Intro at host
    // bars 8 to 12, the Outro from 12, silent on the tracks that mute it.
    for (int track = 0; track < 4; ++track)
    {
        SCOPED_TRACE (track);
        auto& plugin = *tracks[static_cast<size_t> (track)];
        EXPECT_EQ (globalOf (plugin, "key"), projectKey);
        EXPECT_EQ (globalOf (plugin, "posOffset"), "8.0");
        EXPECT_EQ (soundsAt (plugin, { 10.0, 14.0 }), (std::vector<bool> { true, track >= 2 }));
    }

    // A chunk of another project, restored into a session whose song is the
    // project's, leaves that song alone.
    auto fifth = load();
    ASSERT_NE (fifth, nullptr);
    fifth->prepareToPlay (48000.0, 512);
    auto other = HostHarness::chunkToXml (chunks[0]);
    other->getChildByName ("Global")->setAttribute ("key", otherKey);
    other->getChildByName ("Global")->setAttribute ("posOffset", 0.0);
    HostHarness::setPluginChunk (*fifth, HostHarness::xmlToChunk (*other));

    EXPECT_EQ (globalOf (*tracks[0], "key"), projectKey);
    EXPECT_EQ (globalOf (*fifth, "key"), projectKey);
    EXPECT_EQ (globalOf (*fifth, "posOffset"), "8.0");
    EXPECT_EQ (soundsAt (*tracks[0], { 10.0, 14.0 }), (std::vector<bool> { true, false }));
}
