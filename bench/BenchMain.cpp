// SPDX-License-Identifier: GPL-3.0-or-later
#include "GoalTable.h"
#include "PrivateHome.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

#include <iostream>

// Runs the benchmarks selected on the command line through a GoalTable, which prints each run like
// the console reporter and then prints the goal table. Any argument the benchmark library does not
// recognise ends the program with status 1.
int main (int argc, char** argv)
{
    const PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    GoalTable table;
    benchmark::RunSpecifiedBenchmarks (&table);
    table.printGoals (std::cout);
    benchmark::Shutdown();
    return 0;
}
