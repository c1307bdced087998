// Songs not in 4/4, rendered by Ardour in both formats: with "Bars Follow Host
// Meter" on, every bar of the song is a bar of the session's meter, also
// across a change of meter; off, a bar is four quarter notes as it always was.

#include "ArdourFixture.h"

#include <tuple>

namespace
{
class ArdourMeter : public ArdourMuting,
                    public ::testing::WithParamInterface<std::tuple<Format, Take>>
{
};

TEST_P (ArdourMeter, MuteEdgesFallOnTheSongsBarLines)
{
    const auto& [pluginFormat, take] = GetParam();
    ASSERT_NO_FATAL_FAILURE (install (pluginFormat));
    auto session = createSession ("meter", take, { { "Stereo", 2 } });
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (addTones (*session, "Stereo", { 0, 1 }, take));
    ASSERT_NO_FATAL_FAILURE (setState (*session, "Stereo", take, songMasks));

    const auto audio = render (*session, "meter", take);
    ASSERT_EQ (audio.getNumChannels(), 2);

    for (int channel = 0; channel < 2; ++channel)
        expectChannel (audio, channel, channel, 1.0f, take, songEdges);
}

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

INSTANTIATE_TEST_SUITE_P (Meters, ArdourMeter,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::Values (inMeter ("In3Four", 120.0, 1.0, { 3, 4 }, true),
                                                                 inMeter ("In6Eight", 90.0, 2.0, { 6, 8 }, true),
                                                                 changingMeter(),
                                                                 // Off: bars of four quarter notes in a 3/4 session.
                                                                 inMeter ("In3FourNotFollowed", 120.0, 1.0, { 3, 4 }, false))),
                          [] (const auto& param)
                          { return formatName (std::get<0> (param.param)) + std::get<1> (param.param).name; });
} // namespace
