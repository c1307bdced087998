// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in costs a host while it waits and while it plays, measured in
// a process of its own: the process is set up as a scenario asks, left to
// settle, and then measured over five seconds. Prints the figures on one line
// ("name=value ..."), for the benchmark that runs it (ProcessCostBench); with
// --threads, a table of every thread's share goes to stderr.
//
//   velarin_cost_probe hosted         16 instances through the VST3 bundle, no editor, stopped
//   velarin_cost_probe stopped        one editor showing a 32-block song, stopped, silence
//   velarin_cost_probe playing        one editor, a 32-block song playing, a signal that moves the meters
//   velarin_cost_probe eightPlaying   eight editors (eight instances), playing

#include "PrivateHome.h"
#include "plugin/StartupTiming.h"
#include "probe/AudioThread.h"
#include "probe/MeasuredWindow.h"
#include "probe/Measurement.h"
#include "probe/ProcessUsage.h"

#include "PluginHost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

bool printThreads = false;

void report (const CostOverWindow& cost, const char* figures, const std::map<pid_t, std::string>& roles)
{
    std::printf ("%s seconds=%.3f\n", figures, cost.seconds);
    std::fflush (stdout);

    if (printThreads)
        std::fprintf (stderr, "%s", cost.describe (roles).c_str());
}

/** The threads a host's process has before it loads a plug-in: its message
    thread, and the framework's timer thread, started here as a host runs it. */
std::set<pid_t> startHostThreads()
{
    juce::Timer::callAfterDelay (1, [] {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    return ProcessUsage::threadIds();
}

/** A host with an instance on each of 16 tracks and the transport stopped:
    what the plug-in's threads cost besides the audio thread. Without an editor
    the plug-in runs its messages on a thread of its own; the host's threads
    run only the host's work (its framework's timers) and are reported apart. */
int hosted()
{
    constexpr int numInstances = 16;
    const juce::File bundle (VELARIN_COST_PROBE_BUNDLE);
    const auto hostThreads = startHostThreads();

    HostHarness::PlayHead playHead; // stopped
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<juce::AudioBuffer<float>> buffers;

    for (int i = 0; i < numInstances; ++i)
    {
        juce::String error;
        auto instance = HostHarness::load (bundle, sampleRate, blockSize, error);

        if (instance == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        instance->prepareToPlay (sampleRate, blockSize);
        instance->setPlayHead (&playHead);
        const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        buffers.emplace_back (channels, blockSize);
        instances.push_back (std::move (instance));
    }

    juce::MidiBuffer midi;

    AudioThread audio (sampleRate, blockSize, [&]
    {
        for (size_t i = 0; i < instances.size(); ++i)
        {
            buffers[i].clear();
            instances[i]->processBlock (buffers[i], midi);
            midi.clear();
        }
    });

    Measurement measurement ([] { return true; });
    const auto measured = measurement.run();
    audio.stop();

    for (auto& instance : instances)
        instance->releaseResources();

    if (! measured)
        return 1;

    const auto& cost = *measurement.cost;
    auto notVelarin = hostThreads;
    notVelarin.insert (audio.id());

    std::map<pid_t, std::string> roles { { audio.id(), "audio" } };

    for (const auto id : hostThreads)
        roles[id] = "host";

    char figures[300];
    std::snprintf (figures, sizeof figures,
                   "velarin_percent=%.4f wakeups_per_s=%.2f audio_percent=%.4f host_percent=%.4f host_wakeups_per_s=%.2f process_percent=%.4f",
                   cost.percentWithout (notVelarin), cost.wakeUpsWithout (notVelarin), cost.percentOf ({ audio.id() }),
                   cost.percentOf (hostThreads), cost.wakeUpsOf (hostThreads), cost.processPercent);
    report (cost, figures, roles);
    return 0;
}

/** The longest song there is: every block a host's project may hold. */
Arrangement longestSong()
{
    std::vector<Block::Type> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<Block::Type> ((i * 5) % Block::numTypes));

    return Arrangement ("Every Track", Genre::PopRockDisco, types, std::vector<Length> (Block::numTypes, Length::Four));
}

/** A tone whose level rises and falls a few times a second, so that the meters never rest. */
class MovingTone
{
public:
    void render (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto level = 0.45 + 0.4 * std::sin (swell);
            const auto value = static_cast<float> (level * std::sin (phase));

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, value);

            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 220.0 / sampleRate, juce::MathConstants<double>::twoPi);
            swell = std::fmod (swell + juce::MathConstants<double>::twoPi * 1.7 / sampleRate, juce::MathConstants<double>::twoPi);
        }
    }

private:
    double phase = 0.0, swell = 0.0;
};

/** The figures of a process with windows: its share of a core, the audio
    thread's, the wake-ups of the rest, and the area painted a second. */
int reportWindows (const Measurement& measurement, const AudioThread& audio)
{
    const auto& cost = *measurement.cost;
    char figures[300];
    std::snprintf (figures, sizeof figures, "process_percent=%.4f audio_percent=%.4f wakeups_per_s=%.2f pixels_per_s=%.0f",
                   cost.processPercent, cost.percentOf ({ audio.id() }), cost.wakeUpsWithout ({ audio.id() }),
                   measurement.pixelsPerSecond);
    report (cost, figures, { { audio.id(), "audio" }, { getpid(), "message" } });
    return 0;
}

/** Instances made directly, each with its editor open in a window of its own. */
int editors (int count, bool playing)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "the editors need a display\n");
        return 1;
    }

    HostHarness::PlayHead playHead;
    playHead.playing = playing;
    playHead.bpm = 120.0;

    std::vector<std::unique_ptr<VelarinAudioProcessor>> processors;
    std::vector<juce::AudioBuffer<float>> buffers;

    for (int i = 0; i < count; ++i)
    {
        auto& processor = *processors.emplace_back (StartupTiming::makeProcessor());
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);

        // Tracks as a project has them: one plays everywhere, others sit out
        // a type of block or let only part of one through.
        if (i % 3 == 1)
            processor.state.local.setMuteMask (static_cast<Block::Type> (i % Block::numTypes), { true, 0, 4, 4 });
        else if (i % 3 == 2)
            processor.state.local.setMuteMask (static_cast<Block::Type> (i % Block::numTypes), { false, 1, 3, 4 });

        buffers.emplace_back (2, blockSize);
    }

    auto song = longestSong();
    processors.front()->state.setArrangement (*song.encrypt());
    const auto songQuarterNotes = 4.0 * song.totalBars();

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> openEditors;
    std::deque<PaintedArea> areas; // each window's, kept where they are
    std::vector<std::unique_ptr<MeasuredWindow>> windows;

    for (int i = 0; i < count; ++i)
    {
        auto& editor = *openEditors.emplace_back (processors[static_cast<size_t> (i)]->createEditorIfNeeded());
        windows.push_back (std::make_unique<MeasuredWindow> (editor, juce::Point<int> { (i % 2) * 700, (i / 2) * 220 },
                                                             areas.emplace_back()));
    }

    juce::AudioBuffer<float> input (2, blockSize);
    MovingTone tone;
    juce::MidiBuffer midi;

    AudioThread audio (sampleRate, blockSize, [&]
    {
        if (playing)
            tone.render (input);
        else
            input.clear();

        for (size_t i = 0; i < processors.size(); ++i)
        {
            buffers[i].makeCopyOf (input, true);
            processors[i]->processBlock (buffers[i], midi);
            midi.clear();
        }

        playHead.advance (blockSize, sampleRate);

        if (playHead.ppqPosition >= songQuarterNotes)
            playHead.ppqPosition = 0.0; // the host loops the song
    });

    auto& jobs = processors.front()->state.global->network.jobs;

    Measurement measurement ([&]
    {
        // Every window painted once, and the job queued at start reported.
        for (const auto& area : areas)
            if (area.paints == 0)
                return false;

        return ! jobs.isReporting();
    },
    [&]
    {
        std::int64_t total = 0;

        for (const auto& area : areas)
            total += area.pixels;

        return total;
    });

    const auto measured = measurement.run();
    audio.stop();

    windows.clear();
    openEditors.clear();

    if (! measured)
    {
        std::fprintf (stderr, "the editors never settled\n");
        return 1;
    }

    return reportWindows (measurement, audio);
}
/** What any window of the editor's size costs the process with the audio
    thread running: an empty component of the same size in the same window,
    the audio thread calling nothing. The framework's windows wake for the
    display's frames and their timers whatever they show. */
int emptyWindow()
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "the window needs a display\n");
        return 1;
    }

    juce::Component empty;
    empty.setOpaque (true);
    empty.setSize (1150, 180); // the editor's size at scale 1
    PaintedArea area;
    MeasuredWindow window (empty, {}, area);
    AudioThread audio (sampleRate, blockSize, [] {});

    Measurement measurement ([&] { return area.paints > 0; }, [&] { return area.pixels; });
    const auto measured = measurement.run();
    audio.stop();

    if (! measured)
    {
        std::fprintf (stderr, "the window never settled\n");
        return 1;
    }

    return reportWindows (measurement, audio);
}
} // namespace

int main (int argc, char** argv)
{
    const PrivateHome home;

    // A host installs an X error handler; without one, a request that a bare
    // virtual display without a window manager refuses would end the process.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::String scenario (argc > 1 ? argv[1] : "");

    for (int i = 2; i < argc; ++i)
        printThreads = printThreads || std::strcmp (argv[i], "--threads") == 0;

    if (scenario == "hosted")
        return hosted();

    if (scenario == "stopped")
        return editors (1, false);

    if (scenario == "playing")
        return editors (1, true);

    if (scenario == "eightPlaying")
        return editors (8, true);

    if (scenario == "emptyWindow")
        return emptyWindow();

    std::fprintf (stderr, "usage: velarin_cost_probe hosted|stopped|playing|eightPlaying|emptyWindow [--threads]\n");
    return 2;
}
