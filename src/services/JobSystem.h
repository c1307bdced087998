// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/LockFreeFifo.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace Taskel
{
/**
    A piece of background work with a completion callback on the message thread.

    Derived jobs override the hooks, or just fill `action` and `callback`.
    Order: jobSetup() on the pushing thread inside pushJob(); jobAction() then
    `action` on the pool thread; jobCallback() then `callback` on the message
    thread. Once the job system shuts down, the callbacks are never called.
*/
class Job
{
public:
    Job() = default;
    virtual ~Job() = default;

    virtual void jobSetup() {}
    virtual void jobAction() {}
    virtual void jobCallback() {}

    std::function<void()> action;
    std::function<void()> callback;

    /** Given by the scheduler when it takes the job in; informative only. */
    int64_t sequence = 0;

    /** Filled in by pushJob: true once the job system is shutting down. A long
        action polls it and returns early. */
    std::function<bool()> shouldStop;

    /** Filled in by pushJob: runs a function on the message thread soon, before
        this job's callbacks. Dropped once the job system is shutting down. */
    std::function<void (std::function<void()>&&)> post;

private:
    JUCE_DECLARE_NON_COPYABLE (Job)
};

//==============================================================================
/** The jobs taken in by the scheduler and not yet started, numbered as they arrive. */
class JobQueue
{
public:
    JobQueue() = default;

    /** Numbers the job with the next sequence value and keeps it. */
    void push (std::unique_ptr<Job> job);

    /** The oldest job, or nullptr when empty. Emptying the queue restarts the numbering. */
    std::unique_ptr<Job> pop();

    bool isEmpty() const noexcept       { return jobs.empty(); }
    std::size_t size() const noexcept   { return jobs.size(); }

private:
    std::deque<std::unique_ptr<Job>> jobs;
    int64_t sequence = 0;

    JUCE_DECLARE_NON_COPYABLE (JobQueue)
};

//==============================================================================
/**
    Runs jobs one at a time on a pool thread and reports them on the message thread.

    A scheduler thread moves pushed jobs into the pool whenever its one thread is
    free; a 2 ms timer on the message thread runs what jobs post and their
    callbacks. Both rest while no job is outstanding: the thread sleeps until a
    job is pushed, and the timer runs only from a push until the last callback,
    so that a process with nothing to do is not woken. Nothing here ever waits
    on the message thread, except the destructor, which gives a running job up
    to a second to notice shouldStop.

    Create it on the message thread. It may be destroyed on any thread, but
    not from one of its own callbacks.
*/
class JobSystem : private juce::Thread,
                  private juce::Timer
{
public:
    JobSystem();
    ~JobSystem() override;

    /** Hands a job over; from any thread. Dropped (destroyed) if 2047 jobs are
        already waiting to be taken in. */
    void pushJob (std::unique_ptr<Job> job);

    /** The message-thread timer runs: some job is outstanding, or its posts or callbacks are still to run. */
    bool isReporting() const { return isTimerRunning(); }

    using juce::Thread::getThreadName;
    using juce::Thread::getPriority;
    using juce::Thread::isThreadRunning;

    static constexpr int queueSize = 2048;

    /** How often the message thread looks for posts and finished jobs while any job is outstanding. */
    static constexpr int reportIntervalMs = 2;
    /** How often the scheduler looks at the busy pool while jobs wait for it. */
    static constexpr int busyPoolIntervalMs = 2;

private:
    void run() override;
    void timerCallback() override;

    void work (std::shared_ptr<Job>& job);
    void postToMessageThread (std::function<void()>&& fn);

    LockFreeFifo<std::unique_ptr<Job>> inbox { queueSize };
    JobQueue pending;
    LockFreeFifo<std::function<void()>> messages { queueSize };
    LockFreeFifo<std::shared_ptr<Job>> finished { queueSize };
    juce::CriticalSection mutex;     // serialises the producers of messages and finished
    juce::SpinLock inboxLock;        // serialises the producers of inbox (held for one push)
    juce::CriticalSection consumerLock; // the timer and the destructor: one consumer of messages and finished at a time
    std::atomic<bool> stopping { false };
    juce::CriticalSection reportLock; // the count below and starting or stopping the timer
    int outstanding = 0;              // pushed jobs whose callbacks have not run yet

    // Declared last so that it is destroyed first: its thread writes the queues
    // above, so it must be joined before they go.
    juce::ThreadPool pool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobSystem)
};

} // namespace Taskel
