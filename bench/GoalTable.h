// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

/** Shows every benchmark as the console does, keeps each one's figure, and
    after the run prints the figures the product promises beside their limits:
    ratios to the bare gain multiply measured in the same run, times, and the
    share of a core taken by a project full of instances. */
class GoalTable : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;

    /** The table of figures and limits; goals whose benchmarks did not run are left out. */
    void printGoals (std::ostream& out) const;

private:
    struct Figure
    {
        double seconds = 0.0; // per iteration: CPU time, or the benchmark's own timing where it keeps one
        std::map<std::string, double> counters;
        bool fromMedian = false;
    };

    const Figure* find (const std::string& name) const;

    std::map<std::string, Figure> figures;
};
