// The plug-in's main job in a real host, in both its formats. Each test builds
// an Ardour session with Ardour's own headless tools (one Velarin per track,
// the arrangement and the masks given through the plug-in's saved state inside
// the session, so that Ardour's project recall is part of what is proven),
// renders it with ardour7-export, and checks the exported audio sample by sample.

#include "ArdourTools.h"
#include "MutingCheck.h"
#include "PluginHost.h"
#include "SessionFile.h"

#include "model/Arrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace ArdourTools
{
void PrintTo (Format format, std::ostream* os)
{
    *os << nameOf (format);
}
} // namespace ArdourTools

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int rampLength = 48; // the default Mute Smoothing, 1 ms

// Ardour's default panner spreads a mono track over the stereo master at -3 dB.
constexpr float monoPanGain = 0.70794576f;

// The song every test plays, given to the plug-in as a share key, so that it
// differs from the arrangement a fresh instance starts with. In bars:
// Intro 0-1, Verse 1-5, Chorus 5-7, Bridge 7-9, Verse 9-13, Outro 13-14.
constexpr double songBars = 14.0;

juce::String songKey()
{
    using T = Block::Type;
    const Arrangement song ("End to end", Genre::PopRockDisco,
                            { T::Intro, T::Verse, T::Chorus, T::Bridge, T::Verse, T::Outro },
                            // Verse, Chorus, Break, Bridge, PreChorus, Intro, Outro, Air
                            { Length::Four, Length::Two, Length::One, Length::Two,
                              Length::One, Length::One, Length::One, Length::One });
    return song.encryptRAW (Arrangement::ownUserName);
}

struct Mask
{
    const char* name;
    bool muted;
    double begin, end, length;
};

const Mask chorusMuted { "MuteMask1", true, 0, 2, 2 };
const Mask verseMuted { "MuteMask0", true, 0, 4, 4 };
const Mask verseMiddleOnly { "MuteMask0", false, 1, 3, 4 };  // audible only in bars 2 and 3 of a Verse
const Mask outroCutOff { "BigMuteMask", false, 0, 13, 14 }; // the whole song mask ends before the Outro

struct SongEdge
{
    double bar;
    bool toMuted;
};

/** One render: tempo, DAW start position, and the stretch of the timeline
    exported, from half a bar before the song to its end. */
struct Take
{
    const char* name;
    double bpm;
    double posOffset;

    double samplesPerBar() const { return sampleRate * 60.0 / bpm * 4.0; }

    /** Ardour hands the plug-in a position rounded to 1/1920 of a quarter note
        (16.7 samples at 90 BPM), so a ramp may start up to that much early or
        late, and a sample more for the plug-in's own rounding to a sample. */
    int edgeTolerance() const { return static_cast<int> (std::ceil (samplesPerBar() / 4.0 / 1920.0)) + 1; }
    juce::int64 sampleAt (double hostBar) const { return std::llround (hostBar * samplesPerBar()); }
    juce::int64 firstSample() const { return sampleAt (posOffset - 0.5); }
    juce::int64 endSample() const { return sampleAt (posOffset + songBars); }

    std::vector<MutingCheck::Edge> edges (const std::vector<SongEdge>& songEdges) const
    {
        std::vector<MutingCheck::Edge> result;

        for (const auto& edge : songEdges)
            result.push_back ({ sampleAt (posOffset + edge.bar) - firstSample(), edge.toMuted });

        return result;
    }
};

void PrintTo (const Take& take, std::ostream* os)
{
    *os << take.bpm << " BPM, DAW start position " << take.posOffset << " bars";
}

juce::File bundleOf (ArdourTools::Format format)
{
    return juce::File (format == ArdourTools::Format::vst3 ? VELARIN_VST3_BUNDLE : VELARIN_LV2_BUNDLE);
}

juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** Sets an environment variable for the test's lifetime (Ardour's programs inherit it). */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = old;

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

class ArdourMuting : public ::testing::Test
{
protected:
    /** Installs the format's bundle into the user's folder, where Ardour looks
        for it; LV2s are looked for there alone, not also among the system's. */
    void install (ArdourTools::Format pluginFormat)
    {
        format = pluginFormat;
        lv2Path.emplace ("LV2_PATH", home().getChildFile (".lv2").getFullPathName());
        const auto installed = ArdourTools::installPlugin (bundleOf (format), format);
        ASSERT_TRUE (installed.ok) << installed.output;
    }

    static juce::File folderOf (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("sessions").getChildFile (name);
    }

    /** The session as Ardour saved it, or nullptr after reporting why not. */
    std::unique_ptr<SessionFile> createSession (const juce::String& name, const Take& take,
                                                const std::vector<ArdourTools::Track>& tracks) const
    {
        // Ardour refuses to create a session over an old one.
        folderOf (name).deleteRecursively();
        const auto created = ArdourTools::createSession (folderOf (name), name, take.bpm, format, tracks);

        if (! created.ok)
        {
            ADD_FAILURE() << created.output;
            return {};
        }

        auto session = std::make_unique<SessionFile> (folderOf (name), name);

        if (! session->isValid())
        {
            ADD_FAILURE() << "cannot read the session file Ardour wrote";
            return {};
        }

        return session;
    }

    /** Puts a region on the track, one test wave per channel, reaching a bar past the render. */
    static bool addTones (SessionFile& session, const juce::String& track, const std::vector<int>& waves, const Take& take)
    {
        const auto length = take.endSample() + take.sampleAt (1.0);
        juce::StringArray files;

        if (! session.audioFolder().createDirectory())
            return false;

        for (auto wave : waves)
        {
            const auto fileName = "wave" + juce::String (wave) + ".wav";

            if (! session.audioFolder().getChildFile (fileName).existsAsFile()
                && ! MutingCheck::writeTestSignal (session.audioFolder().getChildFile (fileName), wave, length, sampleRate))
                return false;

            files.add (fileName);
        }

        return session.addRegion (track, files, length);
    }

    /** Gives the track's Velarin the test song, the start position and masks, by
        editing the state Ardour saved for it. */
    static void setState (SessionFile& session, const juce::String& track, const Take& take, const std::vector<Mask>& masks)
    {
        // Present only if Ardour had loaded the plug-in when it saved.
        const auto xml = HostHarness::chunkToXml (session.getPluginChunk (track));
        ASSERT_NE (xml, nullptr) << "no Velarin state on " << track;

        auto* global = xml->getChildByName ("Global");
        auto* local = xml->getChildByName ("Local");
        ASSERT_TRUE (global != nullptr && local != nullptr);

        global->setAttribute ("key", songKey());
        global->setAttribute ("posOffset", take.posOffset);

        for (const auto& mask : masks)
        {
            auto* element = local->getChildByName (mask.name);
            ASSERT_NE (element, nullptr) << mask.name;
            element->setAttribute ("muted", mask.muted ? 1 : 0);
            element->setAttribute ("begin", mask.begin);
            element->setAttribute ("end", mask.end);
            element->setAttribute ("length", mask.length);
        }

        ASSERT_TRUE (session.setPluginChunk (track, HostHarness::xmlToChunk (*xml)));
    }

    /** Exports the take's stretch of the session; empty after reporting a failure. */
    static juce::AudioBuffer<float> render (SessionFile& session, const juce::String& name, const Take& take)
    {
        session.setSessionRange (take.firstSample(), take.endSample());

        if (! session.save())
        {
            ADD_FAILURE() << "cannot save the session file";
            return {};
        }

        const auto wav = folderOf (name).getChildFile ("render.wav");
        const auto exported = ArdourTools::exportSession (folderOf (name), name, wav);

        if (! exported.ok)
        {
            ADD_FAILURE() << exported.output;
            return {};
        }

        double rate = 0.0;
        auto audio = MutingCheck::readWav (wav, rate);
        EXPECT_EQ (rate, sampleRate);
        EXPECT_EQ (audio.getNumSamples(), take.endSample() - take.firstSample());
        return audio;
    }

    /** Checks one channel of the render and reports the largest edge offset. */
    void expectChannel (const juce::AudioBuffer<float>& audio, int channel, int wave, float unity,
                        const Take& take, const std::vector<SongEdge>& edges) const
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const auto gains = MutingCheck::gainsOf (audio, channel, wave, take.firstSample(), unity);
        const auto offset = MutingCheck::expectMuting (gains, false, take.edges (edges), rampLength, take.edgeTolerance());

        if (offset < 0)
            return;

        std::cout << "[ Ardour   ] " << ArdourTools::nameOf (format) << ", " << take.bpm << " BPM, channel " << channel
                  << ": largest edge offset " << offset << " samples" << std::endl;
        ::testing::Test::RecordProperty ("largestEdgeOffset" + std::to_string (channel), offset);
    }

    ArdourTools::Format format = ArdourTools::Format::vst3;
    std::optional<ScopedEnvironment> lv2Path;
};

// Intro audible; Verse muted in its first and last bar; Chorus muted; Bridge
// audible; the Outro muted by the whole song mask alone.
const std::vector<Mask> songMasks { chorusMuted, verseMiddleOnly, outroCutOff };
const std::vector<SongEdge> songEdges { { 1, true }, { 2, false }, { 4, true }, { 7, false },
                                        { 9, true }, { 10, false }, { 12, true } };

using ArdourTools::Format;

std::string formatName (Format format)
{
    return ArdourTools::nameOf (format);
}

class ArdourStereoTrack : public ArdourMuting,
                          public ::testing::WithParamInterface<std::tuple<Format, Take>>
{
};

TEST_P (ArdourStereoTrack, IsSilentExactlyOverTheMutedBars)
{
    const auto& [pluginFormat, take] = GetParam();
    ASSERT_NO_FATAL_FAILURE (install (pluginFormat));
    auto session = createSession ("stereo", take, { { "Stereo", 2 } });
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (addTones (*session, "Stereo", { 0, 1 }, take));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "Stereo", take, songMasks));

    const auto audio = render (*session, "stereo", take);
    ASSERT_EQ (audio.getNumChannels(), 2);

    // Each channel keeps its own wave, untouched wherever it sounds.
    for (int channel = 0; channel < 2; ++channel)
        expectChannel (audio, channel, channel, 1.0f, take, songEdges);
}

INSTANTIATE_TEST_SUITE_P (Tempi, ArdourStereoTrack,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::Values (Take { "At120Bpm", 120.0, 1.0 }, Take { "At90Bpm", 90.0, 2.0 })),
                          [] (const auto& param)
                          { return formatName (std::get<0> (param.param)) + std::get<1> (param.param).name; });

class ArdourEachFormat : public ArdourMuting,
                         public ::testing::WithParamInterface<Format>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (install (GetParam())); }
};

TEST_P (ArdourEachFormat, MonoTrackWithStrictIoIsMutedLikeItsStereoTwin)
{
    const Take take { "At120Bpm", 120.0, 1.0 };
    auto session = createSession ("mono", take, { { "Mono", 1 } });
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (addTones (*session, "Mono", { 0 }, take));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "Mono", take, songMasks));

    const auto audio = render (*session, "mono", take);
    ASSERT_EQ (audio.getNumChannels(), 2);

    for (int channel = 0; channel < 2; ++channel)
        expectChannel (audio, channel, 0, monoPanGain, take, songEdges);
}

TEST_P (ArdourEachFormat, EachInstanceMutesOnlyItsOwnPartsOfTheOneArrangement)
{
    // Each track sounds on one side only, so that the master's left channel is
    // the first track and its right channel the second.
    const Take take { "At90Bpm", 90.0, 1.0 };
    constexpr int silence = -1;
    auto session = createSession ("two", take, { { "NoChorus", 2 }, { "NoVerse", 2 } });
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (addTones (*session, "NoChorus", { 0, silence }, take));
    ASSERT_TRUE (addTones (*session, "NoVerse", { silence, 1 }, take));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "NoChorus", take, { chorusMuted }));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "NoVerse", take, { verseMuted }));

    const auto audio = render (*session, "two", take);
    ASSERT_EQ (audio.getNumChannels(), 2);

    expectChannel (audio, 0, 0, 1.0f, take, { { 5, true }, { 7, false } });
    expectChannel (audio, 1, 1, 1.0f, take, { { 1, true }, { 5, false }, { 9, true }, { 13, false } });
}

TEST_P (ArdourEachFormat, AReopenedSessionKeepsTheArrangementAndTheMasks)
{
    // Ardour restores each instance from the session and saves it again; what
    // the plug-in then saves is what it was given, for both tracks.
    const Take take { "At90Bpm", 90.0, 1.0 };
    auto session = createSession ("reopened", take, { { "NoChorus", 2 }, { "NoVerse", 2 } });
    ASSERT_NE (session, nullptr);
    ASSERT_NO_FATAL_FAILURE (setState (*session, "NoChorus", take, { chorusMuted }));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "NoVerse", take, { verseMuted }));
    ASSERT_TRUE (session->save());

    const auto resaved = ArdourTools::resaveSession (folderOf ("reopened"), "reopened");
    ASSERT_TRUE (resaved.ok) << resaved.output;
    const SessionFile reopened (folderOf ("reopened"), "reopened");
    ASSERT_TRUE (reopened.isValid());

    for (const auto& [track, mask] : { std::pair { "NoChorus", chorusMuted }, std::pair { "NoVerse", verseMuted } })
    {
        SCOPED_TRACE (track);
        const auto xml = HostHarness::chunkToXml (reopened.getPluginChunk (track));
        ASSERT_NE (xml, nullptr);
        const auto* global = xml->getChildByName ("Global");
        const auto* saved = xml->getChildByName ("Local") != nullptr ? xml->getChildByName ("Local")->getChildByName (mask.name) : nullptr;
        ASSERT_TRUE (global != nullptr && saved != nullptr);

        EXPECT_EQ (global->getStringAttribute ("key"), songKey());
        EXPECT_EQ (global->getDoubleAttribute ("posOffset"), take.posOffset);
        EXPECT_EQ (saved->getIntAttribute ("muted"), 1);
        EXPECT_EQ (saved->getDoubleAttribute ("begin"), mask.begin);
        EXPECT_EQ (saved->getDoubleAttribute ("end"), mask.end);
        EXPECT_EQ (saved->getDoubleAttribute ("length"), mask.length);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourEachFormat, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& param) { return formatName (param.param); });

TEST_F (ArdourMuting, BothFormatsRenderTheSameAudio)
{
    // The same session, once with each format: between the ramps every sample
    // is the same, and each ramp starts within the host's rounding of the other.
    const Take take { "At90Bpm", 90.0, 2.0 };
    std::map<Format, juce::AudioBuffer<float>> renders;

    for (const auto pluginFormat : { Format::vst3, Format::lv2 })
    {
        ASSERT_NO_FATAL_FAILURE (install (pluginFormat));
        const auto name = "same" + formatName (pluginFormat);
        auto session = createSession (name, take, { { "Stereo", 2 } });
        ASSERT_NE (session, nullptr);
        ASSERT_TRUE (addTones (*session, "Stereo", { 0, 1 }, take));
        ASSERT_NO_FATAL_FAILURE (setState (*session, "Stereo", take, songMasks));
        renders[pluginFormat] = render (*session, name, take);
        ASSERT_EQ (renders[pluginFormat].getNumChannels(), 2);
    }

    const auto& vst3 = renders[Format::vst3];
    const auto& lv2 = renders[Format::lv2];
    ASSERT_EQ (vst3.getNumSamples(), lv2.getNumSamples());

    // Samples near an edge may differ: the ramp and the host's rounding of the position.
    const auto near = rampLength + 2 * take.edgeTolerance();
    std::vector<bool> nearEdge (static_cast<size_t> (vst3.getNumSamples()), false);

    for (const auto& edge : take.edges (songEdges))
        for (auto i = juce::jmax<juce::int64> (0, edge.sample - near); i < juce::jmin<juce::int64> (vst3.getNumSamples(), edge.sample + near); ++i)
            nearEdge[static_cast<size_t> (i)] = true;

    int differing = 0;
    juce::int64 firstDifference = -1;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < vst3.getNumSamples(); ++i)
            if (! nearEdge[static_cast<size_t> (i)] && vst3.getSample (channel, i) != lv2.getSample (channel, i))
                if (differing++ == 0)
                    firstDifference = i;

    EXPECT_EQ (differing, 0) << "first at sample " << firstDifference;

    // And both are right: the edges where the song puts them.
    for (const auto& [pluginFormat, audio] : renders)
    {
        format = pluginFormat;
        SCOPED_TRACE (formatName (pluginFormat));

        for (int channel = 0; channel < 2; ++channel)
            expectChannel (audio, channel, channel, 1.0f, take, songEdges);
    }
}
} // namespace
