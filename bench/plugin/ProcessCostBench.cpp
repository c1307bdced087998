// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in costs a host's process over time, while it waits and while
// it plays: shares of a core, wake-ups and the area the editors paint. Each
// scenario runs once in a process of its own (velarin_cost_probe), which
// settles first and then measures five seconds; the figures are its counters.
//
//   hostedStopped       16 instances through the VST3 bundle, no editor, transport stopped:
//                       velarin_percent and wakeups_per_s count the plug-in's threads (its
//                       message thread included), not the host's nor the audio thread
//   editorStopped       one editor, stopped, silence: process_percent, pixels_per_s
//   editorPlaying       one editor, a 32-block song playing, meters moving
//   eightEditorsPlaying eight instances with their editors, playing
//   emptyWindow         an empty window of the editor's size, the audio thread calling
//                       nothing: what any window costs the process here

#include <juce_core/juce_core.h>
#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace
{
void processCost (benchmark::State& state, const char* scenario)
{
    const auto probe = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                           .getSiblingFile ("velarin_cost_probe");
    std::map<std::string, double> figures;

    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { probe.getFullPathName(), scenario }, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the cost probe does not run");
            return;
        }

        for (const auto& token : juce::StringArray::fromTokens (child.readAllProcessOutput(), " \n", {}))
            if (token.contains ("="))
                figures[token.upToFirstOccurrenceOf ("=", false, false).toStdString()]
                    = token.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();

        if (child.getExitCode() != 0 || figures.count ("seconds") == 0)
        {
            state.SkipWithError ("the cost probe failed (the editors need a display)");
            return;
        }

        state.SetIterationTime (figures["seconds"]);
    }

    for (const auto& [name, value] : figures)
        if (name != "seconds")
            state.counters[name] = value;
}
} // namespace

// A measurement of five seconds is an average already: one run each, whatever
// repetitions the command line asks of the other benchmarks.
BENCHMARK_CAPTURE (processCost, hostedStopped, "hosted")->Iterations (1)->Repetitions (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (processCost, editorStopped, "stopped")->Iterations (1)->Repetitions (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (processCost, editorPlaying, "playing")->Iterations (1)->Repetitions (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (processCost, eightEditorsPlaying, "eightPlaying")->Iterations (1)->Repetitions (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (processCost, emptyWindow, "emptyWindow")->Iterations (1)->Repetitions (1)->UseManualTime()->Unit (benchmark::kSecond);
