// SPDX-License-Identifier: GPL-3.0-or-later
// What a host waits for when it loads the plug-in: the first instance of the
// process (which creates the shared settings, store and library), every
// further instance, and opening an editor. Each measurement gets user folders
// of its own; making them, and tearing everything down, is not timed.

#include "PrivateHome.h"
#include "StartupTiming.h"
#include "services/SavedKeys.h"

#include <benchmark/benchmark.h>

#include <map>
#include <optional>

namespace
{
/** A fresh HOME for one measurement; the process's own comes back afterwards. */
class ScopedHome
{
public:
    ScopedHome() : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})) {}

    ~ScopedHome()
    {
        home.reset();
        setenv ("HOME", previous.toRawUTF8(), 1);
    }

private:
    juce::String previous;
    std::optional<PrivateHome> home { std::in_place };
};

/** The text of a store that holds the included arrangements and count saved ones. */
const juce::String& storeText (int count)
{
    static std::map<int, juce::String> texts;
    auto& text = texts[count];

    if (text.isEmpty())
    {
        for (const auto& song : Arrangements::getIncludedArrangements())
            text << song.encryptRAW (song.userName) << "\r\n";

        for (const auto& key : savedKeys (count))
            text << key << "\r\n";
    }

    return text;
}

using namespace StartupTiming;

/** The first instance: it creates the global state. Argument: saved keys in
    the store beforehand (0: a first start, which seeds the included ones). */
void firstInstance (benchmark::State& state)
{
    const auto savedCount = static_cast<int> (state.range (0));
    size_t entries = 0;

    for (auto _ : state)
    {
        ScopedHome home;

        if (savedCount > 0)
            Cache::getDirectory().getChildFile (juce::String (Cache::fileBaseName) + Cache::storageExtension)
                .replaceWithText (storeText (savedCount), false, false, nullptr);

        const auto start = Clock::now();
        auto processor = makeProcessor();
        state.SetIterationTime (secondsSince (start));

        entries = processor->state.global->library.size();
        processor.reset(); // the last instance: the global state goes with it
    }

    state.counters["entries"] = static_cast<double> (entries);
}

/** Another instance while one is open: the global state exists already. */
void furtherInstance (benchmark::State& state)
{
    ScopedHome home;
    const auto first = makeProcessor();

    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto processor = makeProcessor();
        state.SetIterationTime (secondsSince (start));
    }
}

/** Opening the first editor of a process: constructed, laid out at its size
    and, with argument 1, painted once. The processor is made beforehand. */
void openEditor (benchmark::State& state)
{
    const auto paint = state.range (0) != 0;
    juce::Rectangle<int> bounds;

    for (auto _ : state)
    {
        ScopedHome home;
        auto processor = makeProcessor();

        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

        if (paint)
        {
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelData());
        }

        state.SetIterationTime (secondsSince (start));
        bounds = editor->getBounds();
        editor.reset();
        processor.reset();
    }

    state.counters["width"] = bounds.getWidth();
    state.counters["height"] = bounds.getHeight();
}
/** All of it in a process of its own, as a host starts the plug-in: nothing
    made beforehand, the framework's start included. The figure is the first
    instance; the further instance and the first editor (painted) are counters. */
void newProcess (benchmark::State& state)
{
    const auto probe = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                           .getSiblingFile ("velarin_startup_probe");
    double further = 0.0, editor = 0.0;

    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (probe.getFullPathName(), juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the start-up probe does not run");
            return;
        }

        const auto figures = juce::StringArray::fromTokens (child.readAllProcessOutput(), " \n", {});

        if (figures.size() < 3 || child.getExitCode() != 0)
        {
            state.SkipWithError ("the start-up probe failed");
            return;
        }

        state.SetIterationTime (figures[0].getDoubleValue());
        further += figures[1].getDoubleValue();
        editor += figures[2].getDoubleValue();
    }

    const auto runs = static_cast<double> (juce::jmax<benchmark::IterationCount> (1, state.iterations()));
    state.counters["further_ms"] = further / runs * 1.0e3;
    state.counters["editor_ms"] = editor / runs * 1.0e3;
}
} // namespace

BENCHMARK (firstInstance)->ArgName ("savedKeys")->Arg (0)->Arg (1000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (furtherInstance)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (openEditor)->ArgName ("painted")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (newProcess)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);
