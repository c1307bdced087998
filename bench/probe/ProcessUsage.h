// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

/** What this process and each of its threads have used so far, read from the
    kernel: CPU time and context switches. Two readings taken some seconds apart
    give the cost of what ran in between. */
struct ProcessUsage
{
    struct Thread
    {
        std::string name;
        double cpuSeconds = 0.0;
        long long switches = 0; // voluntary and involuntary: every wake-up ends in one
    };

    double wallSeconds = 0.0;
    double cpuSeconds = 0.0; // the whole process, threads that ended included
    std::map<pid_t, Thread> threads;

    /** Reads the threads first and the process's clocks last, so that a
        window that starts with this reading leaves out the cost of reading. */
    static ProcessUsage before();

    /** Reads the process's clocks first and the threads after, so that a
        window that ends with this reading leaves out the cost of reading. */
    static ProcessUsage after();

    /** The threads alive now. */
    static std::set<pid_t> threadIds();
};

/** The kernel's id of the calling thread. */
pid_t currentThreadId();

/** The use of one thread over a window. */
struct ThreadCost
{
    pid_t id = 0;
    std::string name;
    double percentOfCore = 0.0;
    double wakeUpsPerSecond = 0.0;
};

/** The use between two readings, in shares of one core and switches a second. */
struct CostOverWindow
{
    CostOverWindow (const ProcessUsage& start, const ProcessUsage& end);

    double seconds = 0.0;
    double processPercent = 0.0;
    std::vector<ThreadCost> threads; // every thread alive at the end, busiest first

    /** The share of a core of every thread but the ones given: the process's,
        less theirs, so that threads that ended within the window still count. */
    double percentWithout (const std::set<pid_t>& excluded) const;

    /** Switches a second of every thread but the ones given. */
    double wakeUpsWithout (const std::set<pid_t>& excluded) const;

    double percentOf (const std::set<pid_t>& included) const;
    double wakeUpsOf (const std::set<pid_t>& included) const;

    const ThreadCost* find (pid_t id) const;

    /** One line a thread, busiest first, for a reader looking for what keeps
        the process busy; roles names the threads whose name does not tell. */
    std::string describe (const std::map<pid_t, std::string>& roles) const;
};
