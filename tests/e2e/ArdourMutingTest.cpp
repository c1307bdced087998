// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's main job in a real host, in both its formats. Each test builds
// an Ardour session with Ardour's own headless tools (one Velarin per track,
// the arrangement and the masks given through the plug-in's saved state inside
// the session, so that Ardour's project recall is part of what is proven),
// renders it with ardour7-export, and checks the exported audio sample by sample.

#include "ArdourFixture.h"

#include <map>
#include <tuple>

namespace
{
const auto formatAndTakeName = [] (const auto& param)
{
    return formatName (std::get<0> (param.param)) + std::get<1> (param.param).name;
};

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
                                              ::testing::Values (Take { "At120Bpm", 120.0, 1.0 }, Take { "At90Bpm", 90.0, 2.0 },
                                                                 // The render starts half a bar into bar 4, after the change:
                                                                 // the host first tells a position the time alone does not give.
                                                                 Take { "At120ThenAt90Bpm", 90.0, 5.0, 120.0, 2.0 })),
                          formatAndTakeName);

Take inMeter (const char* name, double bpm, double posOffset, Meter meter, bool followMeter)
{
    Take take { name, bpm, posOffset };
    take.meter = meter;
    take.followMeter = followMeter;
    return take;
}

// 4/4 up to the host's bar 5, 3/4 from there: the song's bar 3 on, with the
// song starting at the host's bar 2.
Take changingMeter()
{
    auto take = inMeter ("From4FourTo3FourAtBar5", 120.0, 1.0, { 3, 4 }, true);
    take.earlierMeter = { 4, 4 };
    take.meterChangeBar = 4.0;
    return take;
}

// Songs not in 4/4: with "Bars Follow Host Meter" on, every bar of the song
// is a bar of the session's meter, also across a change of meter; off, a bar
// is four quarter notes as it always was.
INSTANTIATE_TEST_SUITE_P (Meters, ArdourStereoTrack,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::Values (inMeter ("In3Four", 120.0, 1.0, { 3, 4 }, true),
                                                                 inMeter ("In6Eight", 90.0, 2.0, { 6, 8 }, true),
                                                                 changingMeter(),
                                                                 inMeter ("In3FourNotFollowed", 120.0, 1.0, { 3, 4 }, false))),
                          formatAndTakeName);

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
