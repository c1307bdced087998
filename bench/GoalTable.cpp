// SPDX-License-Identifier: GPL-3.0-or-later
#include "GoalTable.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace
{
// Decides how formatted() prints a value, and whether a goal's counter is read as milliseconds
// (time only) or used as it stands.
enum class Kind { ratio, time, percent, rate };

struct Goal
{
    const char* what;
    // Key into GoalTable::figures: the function name, then "/" and the run's arguments, as
    // ReportRuns builds it. Several goals may share one benchmark and read different counters.
    const char* benchmark;
    Kind kind;
    double limit;            // 0: shown without a limit
    const char* counter;     // read instead of the time: a ratio, a percentage, or milliseconds for a time
};

// Printed in this order. A goal is left out when its benchmark did not run, or when its counter is
// missing from that run.
const Goal goals[] = {
    { "Open track at rest, 512-frame stereo (x bare multiply)", "ratioToBareMultiply/case:0", Kind::ratio, 1.0, "ratio" },
    { "Level meters on, at rest (x bare multiply)", "ratioToBareMultiply/case:1", Kind::ratio, 1.5, "ratio" },
    { "While a ramp runs (x bare multiply)", "ratioToBareMultiply/case:2", Kind::ratio, 2.0, "ratio" },
    { "While a ramp runs, meters on (x bare multiply)", "ratioToBareMultiply/case:3", Kind::ratio, 0.0, "ratio" },
    { "64 instances, 64 frames at 48 kHz (% of a core)", "manyInstances", Kind::percent, 1.0, "core_percent" },
    { "Share key decode, 32 blocks", "decodeLargest", Kind::time, 5.0e-6, nullptr },
    { "Share key encode, 32 blocks", "encodeLargest", Kind::time, 3.0e-6, nullptr },
    { "Library refresh, 64 + 1,000 keys", "refreshLibrary/savedKeys:1000", Kind::time, 5.0e-3, nullptr },
    { "Library refresh, 64 + 10,000 keys", "refreshLibrary/savedKeys:10000", Kind::time, 50.0e-3, nullptr },
    { "First instance, new user folders", "firstInstance/savedKeys:0", Kind::time, 50.0e-3, nullptr },
    { "First instance, 1,000 saved keys", "firstInstance/savedKeys:1000", Kind::time, 50.0e-3, nullptr },
    { "First instance of a new process, framework start included", "newProcess", Kind::time, 50.0e-3, nullptr },
    { "  its further instance", "newProcess", Kind::time, 2.0e-3, "further_ms" },
    { "  its first editor, painted", "newProcess", Kind::time, 20.0e-3, "editor_ms" },
    { "Each further instance", "furtherInstance", Kind::time, 2.0e-3, nullptr },
    { "Opening an editor", "openEditor/painted:0", Kind::time, 100.0e-3, nullptr },
    { "Opening an editor and painting it", "openEditor/painted:1", Kind::time, 100.0e-3, nullptr },
    { "16 hosted instances, stopped: plug-in (% of a core)", "processCost/hostedStopped", Kind::percent, 0.1, "velarin_percent" },
    { "  their wake-ups (a second)", "processCost/hostedStopped", Kind::rate, 20.0, "wakeups_per_s" },
    { "  the audio thread calling them (% of a core)", "processCost/hostedStopped", Kind::percent, 0.0, "audio_percent" },
    { "  the host's own threads (% of a core)", "processCost/hostedStopped", Kind::percent, 0.0, "host_percent" },
    { "One editor, transport stopped (% of a core)", "processCost/editorStopped", Kind::percent, 0.5, "process_percent" },
    { "  painted area (pixels a second)", "processCost/editorStopped", Kind::rate, 0.0, "pixels_per_s" },
    { "  an empty window of its size, the same way (% of a core)", "processCost/emptyWindow", Kind::percent, 0.0, "process_percent" },
    { "One editor, playing a 32-block song (% of a core)", "processCost/editorPlaying", Kind::percent, 3.0, "process_percent" },
    { "  painted area (pixels a second)", "processCost/editorPlaying", Kind::rate, 0.0, "pixels_per_s" },
    { "Eight editors, playing (% of a core)", "processCost/eightEditorsPlaying", Kind::percent, 15.0, "process_percent" },
    { "  painted area (pixels a second)", "processCost/eightEditorsPlaying", Kind::rate, 0.0, "pixels_per_s" },
    { "Hosted VST3 at rest, 64 x 64 frames (x do-nothing plug-in)", "hostedBlockAtRest/frames:64/instances:64", Kind::ratio, 1.15, "ratio" },
    { "Hosted VST3 at rest, 512 frames (x do-nothing plug-in)", "hostedBlockAtRest/frames:512/instances:1", Kind::ratio, 1.15, "ratio" },
};

// Times are in seconds and switch units at one millisecond: 5.0e-6 prints "5.00 us" and 5.0e-3
// prints "5.00 ms". Rates from a million up print in millions, so 2.5e6 gives "2.50 M/s".
std::string formatted (Kind kind, double value)
{
    char text[32];

    if (kind == Kind::ratio)
        std::snprintf (text, sizeof text, "%.2fx", value);
    else if (kind == Kind::percent)
        std::snprintf (text, sizeof text, "%.3f %%", value);
    else if (kind == Kind::rate && value >= 1.0e6)
        std::snprintf (text, sizeof text, "%.2f M/s", value * 1.0e-6);
    else if (kind == Kind::rate)
        std::snprintf (text, sizeof text, "%.1f /s", value);
    else if (value < 1.0e-3)
        std::snprintf (text, sizeof text, "%.2f us", value * 1.0e6);
    else
        std::snprintf (text, sizeof text, "%.2f ms", value * 1.0e3);

    return text;
}
} // namespace

void GoalTable::ReportRuns (const std::vector<Run>& runs)
{
    // Console output is unchanged; the figures are only collected alongside it.
    ConsoleReporter::ReportRuns (runs);

    for (const auto& run : runs)
    {
        if (run.error_occurred)
            continue;

        // With repetitions the library reports every repetition and then its aggregates. Of those
        // aggregates, only the median is kept.
        const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

        if (run.run_type == Run::RT_Aggregate && ! isMedian)
            continue;

        auto name = run.run_name.function_name;

        if (! run.run_name.args.empty())
            name += "/" + run.run_name.args;

        // The first sight of a name default-constructs a Figure with fromMedian false, so the
        // first plain run always fills it.
        auto& figure = figures[name];

        // Of repeated runs the median stands; without repetitions, the last run.
        if (figure.fromMedian && ! isMedian)
            continue;

        // A benchmark that keeps its own time (set-up excluded) reports it as real time.
        const auto ownTiming = run.run_name.time_type == "manual_time";
        // The adjusted times are per iteration in run.time_unit. Dividing by the unit's multiplier
        // gives seconds, so 12.5 at microseconds becomes 12.5e-6.
        const auto perUnit = benchmark::GetTimeUnitMultiplier (run.time_unit);
        figure.seconds = (ownTiming ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) / perUnit;
        figure.fromMedian = isMedian;
        // When a later run replaces the figure, none of the earlier run's counters survive.
        figure.counters.clear();

        for (const auto& [counterName, counter] : run.counters)
            figure.counters[counterName] = counter.value;
    }
}

// Points into figures and is null when no run of that name was reported.
const GoalTable::Figure* GoalTable::find (const std::string& name) const
{
    const auto found = figures.find (name);
    return found != figures.end() ? &found->second : nullptr;
}

void GoalTable::printGoals (std::ostream& out) const
{
    std::vector<std::string> lines;

    for (const auto& goal : goals)
    {
        const auto* figure = find (goal.benchmark);

        if (figure == nullptr)
            continue;

        double value = figure->seconds;

        // A named counter replaces the timed seconds.
        if (goal.counter != nullptr)
        {
            const auto counter = figure->counters.find (goal.counter);

            if (counter == figure->counters.end())
                continue;

            // Time counters hold milliseconds: an editor_ms of 12 becomes 0.012 s and prints
            // "12.00 ms".
            value = goal.kind == Kind::time ? counter->second / 1.0e3 : counter->second;
        }

        // A limit of zero or less shows "-" and gets no verdict. A value equal to its limit
        // passes.
        const auto limit = goal.limit > 0.0 ? formatted (goal.kind, goal.limit) : std::string ("-");
        const auto verdict = goal.limit <= 0.0 ? "" : (value <= goal.limit ? "ok" : "OVER");

        char line[200];
        std::snprintf (line, sizeof line, "%-58s %12s %12s  %s", goal.what, formatted (goal.kind, value).c_str(),
                       limit.c_str(), verdict);
        lines.push_back (line);
    }

    // If no goal had a figure, for example when a filter ran other benchmarks only, the header is
    // not printed either.
    if (lines.empty())
        return;

    char header[200];
    std::snprintf (header, sizeof header, "%-58s %12s %12s", "Goal", "Measured", "Limit");
    // The 86 dashes match the row width: 58 + 1 + 12 + 1 + 12 + 2 spaces before the verdict.
    out << "\n" << header << "\n" << std::string (86, '-') << "\n";

    for (const auto& line : lines)
        out << line << "\n";

    out.flush();
}
