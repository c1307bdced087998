// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the end-to-end tests in Ardour share: the song every test plays, the
// masks and edges it is checked with, the takes (tempo and start position) and
// the fixture that builds, fills and renders a session.

#include "ArdourTools.h"
#include "MutingCheck.h"
#include "PluginHost.h"
#include "SessionFile.h"

#include "model/Arrangement.h"
#include "model/Meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace ArdourTools
{
inline void PrintTo (Format format, std::ostream* os)
{
    *os << nameOf (format);
}
} // namespace ArdourTools

constexpr double sampleRate = 48000.0;
constexpr int rampLength = 48; // the default Mute Smoothing, 1 ms

// Ardour's default panner spreads a mono track over the stereo master at -3 dB.
constexpr float monoPanGain = 0.70794576f;

// The song every test plays, given to the plug-in as a share key, so that it
// differs from the arrangement a fresh instance starts with. In bars:
// Intro 0-1, Verse 1-5, Chorus 5-7, Bridge 7-9, Verse 9-13, Outro 13-14.
constexpr double songBars = 14.0;

inline juce::String songKey()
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
    double earlierBpm = 0.0;  // when not 0, the tempo before tempoChangeBar
    double tempoChangeBar = 0.0;

    // The session's meter, with one tempo: from meterChangeBar on (a host bar
    // counted from 0), and earlierMeter before it when that is not 0.
    Meter meter {};
    Meter earlierMeter {};
    double meterChangeBar = 0.0;
    bool followMeter = false; // the plug-in's "Bars Follow Host Meter"

    static double samplesPerBarAt (double tempo) { return sampleRate * 60.0 / tempo * 4.0; }

    /** How Ardour's session script is given the tempo and the meter. */
    juce::String tempo() const
    {
        auto text = earlierBpm <= 0.0 ? juce::String (bpm)
                                      : juce::String (earlierBpm) + "," + juce::String (tempoChangeBar) + "," + juce::String (bpm);

        if (meterChangeBar > 0.0)
            return text + "@" + earlierMeter.toText() + "," + juce::String (meterChangeBar) + "," + meter.toText();

        return meter == Meter {} ? text : text + "@" + meter.toText();
    }

    /** The quarter notes from the timeline's start to a bar of the song: bars
        of the host's meter when they follow it, four quarter notes otherwise. */
    double quarterNotesAt (double songBar) const
    {
        if (! followMeter)
            return (posOffset + songBar) * 4.0;

        const auto hostBar = posOffset + songBar;

        if (meterChangeBar <= 0.0)
            return hostBar * meter.quarterNotesPerBar();

        if (hostBar <= meterChangeBar)
            return hostBar * earlierMeter.quarterNotesPerBar();

        return meterChangeBar * earlierMeter.quarterNotesPerBar() + (hostBar - meterChangeBar) * meter.quarterNotesPerBar();
    }

    /** Ardour hands the plug-in a position rounded to 1/1920 of a quarter note
        (16.7 samples at 90 BPM), so a ramp may start up to that much early or
        late, and a sample more for the plug-in's own rounding to a sample. */
    int edgeTolerance() const
    {
        const auto slowest = earlierBpm > 0.0 ? std::min (bpm, earlierBpm) : bpm;
        return static_cast<int> (std::ceil (samplesPerBarAt (slowest) / 4.0 / 1920.0)) + 1;
    }

    juce::int64 sampleAt (double hostBar) const
    {
        if (earlierBpm <= 0.0)
            return std::llround (hostBar * samplesPerBarAt (bpm));

        if (hostBar <= tempoChangeBar)
            return std::llround (hostBar * samplesPerBarAt (earlierBpm));

        return std::llround (tempoChangeBar * samplesPerBarAt (earlierBpm) + (hostBar - tempoChangeBar) * samplesPerBarAt (bpm));
    }

    /** The sample at which a bar of the song starts. */
    juce::int64 sampleOfSongBar (double songBar) const
    {
        if (meter == Meter {} && meterChangeBar <= 0.0)
            return sampleAt (posOffset + songBar);

        return std::llround (quarterNotesAt (songBar) * sampleRate * 60.0 / bpm);
    }

    juce::int64 firstSample() const { return sampleOfSongBar (-0.5); }
    juce::int64 endSample() const { return sampleOfSongBar (songBars); }

    std::vector<MutingCheck::Edge> edges (const std::vector<SongEdge>& songEdges) const
    {
        std::vector<MutingCheck::Edge> result;

        for (const auto& edge : songEdges)
            result.push_back ({ sampleOfSongBar (edge.bar) - firstSample(), edge.toMuted });

        return result;
    }
};

inline void PrintTo (const Take& take, std::ostream* os)
{
    if (take.earlierBpm > 0.0)
        *os << take.earlierBpm << " BPM up to bar " << take.tempoChangeBar << ", then ";

    *os << take.bpm << " BPM, DAW start position " << take.posOffset << " bars";

    if (take.meterChangeBar > 0.0)
        *os << ", " << take.earlierMeter.toText() << " up to bar " << take.meterChangeBar << ", then " << take.meter.toText();
    else if (take.meter != Meter {})
        *os << ", in " << take.meter.toText();

    if (take.followMeter)
        *os << ", bars following the meter";
}

inline juce::File bundleOf (ArdourTools::Format format)
{
    return juce::File (format == ArdourTools::Format::vst3 ? VELARIN_VST3_BUNDLE : VELARIN_LV2_BUNDLE);
}

inline juce::File home()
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

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

class ArdourMuting : public ::testing::Test
{
protected:
    /** Installs the format's bundle into the user's folder, where Ardour looks
        for it; LV2s are looked for there alone, not also among the system's. */
    void install (ArdourTools::Format pluginFormat)
    {
        format = pluginFormat;
        vst3Path.reset();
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
        const auto created = ArdourTools::createSession (folderOf (name), name, take.tempo(), format, tracks);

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
        global->setAttribute ("hostMeter", take.followMeter ? 1 : 0);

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

    /** Uses the format's bundle where a system-wide install put it, below
        usrLib (<root>/usr/lib): Ardour looks there and nowhere else. */
    void useInstalled (const juce::File& usrLib, ArdourTools::Format pluginFormat)
    {
        format = pluginFormat;
        lv2Path.emplace ("LV2_PATH", usrLib.getChildFile ("lv2").getFullPathName());
        vst3Path.emplace ("VST3_PATH", usrLib.getChildFile ("vst3").getFullPathName());
        const auto bundle = format == ArdourTools::Format::vst3 ? usrLib.getChildFile ("vst3/Velarin.vst3")
                                                                : usrLib.getChildFile ("lv2/Velarin.lv2");
        const auto registered = ArdourTools::registerPlugin (bundle, format);
        ASSERT_TRUE (registered.ok) << registered.output;
    }

    ArdourTools::Format format = ArdourTools::Format::vst3;
    std::optional<ScopedEnvironment> lv2Path, vst3Path;
};

// Intro audible; Verse muted in its first and last bar; Chorus muted; Bridge
// audible; the Outro muted by the whole song mask alone.
const std::vector<Mask> songMasks { chorusMuted, verseMiddleOnly, outroCutOff };
const std::vector<SongEdge> songEdges { { 1, true }, { 2, false }, { 4, true }, { 7, false },
                                        { 9, true }, { 10, false }, { 12, true } };

using ArdourTools::Format;

inline std::string formatName (Format format)
{
    return ArdourTools::nameOf (format);
}

