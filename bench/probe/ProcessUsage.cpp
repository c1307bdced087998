// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe/ProcessUsage.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace
{
double seconds (clockid_t clock)
{
    timespec time {};
    clock_gettime (clock, &time);
    return static_cast<double> (time.tv_sec) + static_cast<double> (time.tv_nsec) * 1.0e-9;
}

std::string firstLineOf (const std::string& path)
{
    std::ifstream file (path);
    std::string line;
    std::getline (file, line);
    return line;
}

/** Time on a CPU: schedstat counts it in nanoseconds, stat only in clock ticks. */
double threadCpuSeconds (const std::string& folder)
{
    // schedstat's first field is the nanoseconds the thread has run; strtod reads it and stops at
    // the following space, and an empty line sends the read on to stat.
    const auto schedstat = firstLineOf (folder + "/schedstat");

    if (! schedstat.empty())
        return std::strtod (schedstat.c_str(), nullptr) * 1.0e-9;

    // The fields after the name, which may hold spaces and parentheses itself.
    const auto stat = firstLineOf (folder + "/stat");
    // The last ')' closes the name even when the name itself holds one, so the fields after it are
    // found reliably.
    const auto nameEnd = stat.rfind (')');

    if (nameEnd == std::string::npos)
        return 0.0;

    // Skipping ") " leaves the stream at field 3, the state, which is why the count below starts
    // at 3.
    std::istringstream fields (stat.substr (nameEnd + 2));
    std::string field;
    double ticks = 0.0;

    // Only fields 14 and 15 are summed, and the loop stops after 15. Example: 250 and 50 ticks at
    // 100 ticks a second give 3.0 s.
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index == 14 || index == 15) // utime, stime
            ticks += std::strtod (field.c_str(), nullptr);

    return ticks / static_cast<double> (sysconf (_SC_CLK_TCK));
}

long long switchesOf (const std::string& folder)
{
    // A thread that has ended leaves the stream failed, so the loop never runs and the total stays
    // 0.
    std::ifstream status (folder + "/status");
    long long total = 0;

    // rfind with position 0 tests for a prefix; strtoll parses the number after the colon and
    // skips the spaces before it.
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::strtoll (line.c_str() + line.find (':') + 1, nullptr, 10);

    return total;
}

std::map<pid_t, ProcessUsage::Thread> readThreads()
{
    std::map<pid_t, ProcessUsage::Thread> threads;
    // If the folder cannot be opened, the map comes back empty.
    auto* tasks = opendir ("/proc/self/task");

    if (tasks == nullptr)
        return threads;

    while (const auto* entry = readdir (tasks))
    {
        // "." and ".." parse to 0 and are skipped by the check below.
        const auto id = static_cast<pid_t> (std::atoi (entry->d_name));

        if (id <= 0)
            continue;

        const auto folder = std::string ("/proc/self/task/") + entry->d_name;
        // A thread that ends between readdir and these reads keeps its entry, with an empty name
        // and zero counters.
        auto& thread = threads[id];
        thread.name = firstLineOf (folder + "/comm");
        thread.cpuSeconds = threadCpuSeconds (folder);
        thread.switches = switchesOf (folder);
    }

    closedir (tasks);
    return threads;
}
} // namespace

ProcessUsage ProcessUsage::before()
{
    ProcessUsage usage;
    usage.threads = readThreads();
    usage.cpuSeconds = seconds (CLOCK_PROCESS_CPUTIME_ID);
    usage.wallSeconds = seconds (CLOCK_MONOTONIC);
    return usage;
}

ProcessUsage ProcessUsage::after()
{
    ProcessUsage usage;
    usage.wallSeconds = seconds (CLOCK_MONOTONIC);
    usage.cpuSeconds = seconds (CLOCK_PROCESS_CPUTIME_ID);
    usage.threads = readThreads();
    return usage;
}

std::set<pid_t> ProcessUsage::threadIds()
{
    std::set<pid_t> ids;

    // Every thread's files are read only to collect the ids; the counters are dropped.
    for (const auto& [id, thread] : readThreads())
        ids.insert (id);

    return ids;
}

pid_t currentThreadId()
{
    // The kernel id is the number the task folders are named by, so it matches the keys of
    // threads.
    return static_cast<pid_t> (syscall (SYS_gettid));
}

CostOverWindow::CostOverWindow (const ProcessUsage& start, const ProcessUsage& end)
    : seconds (end.wallSeconds - start.wallSeconds)
{
    // A window of zero or negative length leaves processPercent at 0 and threads empty.
    if (seconds <= 0.0)
        return;

    // Example: 0.5 s of CPU over 2 s gives 25; with several threads busy the share can pass 100.
    processPercent = (end.cpuSeconds - start.cpuSeconds) / seconds * 100.0;

    // Only threads alive at the end are listed; those that ended within the window count in
    // processPercent alone.
    for (const auto& [id, thread] : end.threads)
    {
        // A thread that started within the window has used everything it shows.
        const auto earlier = start.threads.find (id);
        const auto cpu = thread.cpuSeconds - (earlier != start.threads.end() ? earlier->second.cpuSeconds : 0.0);
        // Switches a second become wakeUpsPerSecond below.
        const auto switches = thread.switches - (earlier != start.threads.end() ? earlier->second.switches : 0);

        threads.push_back ({ id, thread.name, cpu / seconds * 100.0, static_cast<double> (switches) / seconds });
    }

    // std::sort is not stable, so threads with equal shares may come in any order.
    std::sort (threads.begin(), threads.end(), [] (const ThreadCost& a, const ThreadCost& b)
    {
        return a.percentOfCore > b.percentOfCore;
    });
}

// Linear search; the pointer stays valid only while threads is left unchanged.
const ThreadCost* CostOverWindow::find (pid_t id) const
{
    for (const auto& thread : threads)
        if (thread.id == id)
            return &thread;

    return nullptr;
}

// Ids that are not in threads add nothing.
double CostOverWindow::percentOf (const std::set<pid_t>& included) const
{
    double total = 0.0;

    for (const auto& thread : threads)
        if (included.count (thread.id) != 0)
            total += thread.percentOfCore;

    return total;
}

double CostOverWindow::wakeUpsOf (const std::set<pid_t>& included) const
{
    double total = 0.0;

    for (const auto& thread : threads)
        if (included.count (thread.id) != 0)
            total += thread.wakeUpsPerSecond;

    return total;
}

double CostOverWindow::percentWithout (const std::set<pid_t>& excluded) const
{
    return processPercent - percentOf (excluded);
}

double CostOverWindow::wakeUpsWithout (const std::set<pid_t>& excluded) const
{
    // Unlike percentWithout, this sums only the listed threads, so the switches of threads that
    // ended within the window are not counted.
    double total = 0.0;

    for (const auto& thread : threads)
        if (excluded.count (thread.id) == 0)
            total += thread.wakeUpsPerSecond;

    return total;
}

std::string CostOverWindow::describe (const std::map<pid_t, std::string>& roles) const
{
    std::string text;
    // snprintf cuts any line at 199 characters; a name longer than 16 widens its column and is not
    // cut there.
    char line[200];

    std::snprintf (line, sizeof line, "%-16s %8s %-12s %12s %12s\n", "thread", "id", "role", "% of a core", "wake-ups/s");
    text += line;

    for (const auto& thread : threads)
    {
        const auto role = roles.find (thread.id);
        std::snprintf (line, sizeof line, "%-16s %8d %-12s %12.4f %12.1f\n", thread.name.c_str(), static_cast<int> (thread.id),
                       role != roles.end() ? role->second.c_str() : "", thread.percentOfCore, thread.wakeUpsPerSecond);
        text += line;
    }

    // An empty set excludes nothing, so this sums the switches of every listed thread.
    std::snprintf (line, sizeof line, "%-16s %8s %-12s %12.4f %12.1f  over %.2f s\n", "whole process", "", "", processPercent,
                   wakeUpsWithout ({}), seconds);
    text += line;
    return text;
}
