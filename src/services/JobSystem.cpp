// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/JobSystem.h"

namespace Taskel
{
void JobQueue::push (std::unique_ptr<Job> job)
{
    if (job == nullptr)
        return;

    job->sequence = sequence++;
    jobs.push_back (std::move (job));
}

std::unique_ptr<Job> JobQueue::pop()
{
    if (jobs.empty())
        return {};

    auto job = std::move (jobs.front());
    jobs.pop_front();

    if (jobs.empty())
        sequence = 0;

    return job;
}

//==============================================================================
// The pool's one thread is named "Pool" by the framework itself.
JobSystem::JobSystem()
    : juce::Thread ("Velarin - Networking Service")
{
    startThread (juce::Thread::Priority::highest);
}

JobSystem::~JobSystem()
{
    // Stopping the scheduler wakes it, so it stops well within the second.
    stopThread (1000);

    // From here on no new timer callback starts; one may still be running on
    // the message thread when this destructor runs on another (the last
    // instance of a process can go on any thread the host likes).
    {
        const juce::ScopedLock sl (reportLock);
        stopTimer();
    }

    {
        // Set under the lock that guards the pushes into messages and finished:
        // from here on no pool thread adds to them, so nothing can run later.
        const juce::ScopedLock sl (mutex);
        stopping = true;
    }

    // Not-yet-started jobs are deleted; a running one sees shouldStop() and
    // returns. If it ignores that, the pool's own destructor waits for it.
    pool.removeAllJobs (true, 1000);

    // Waits for a running timer callback: the queues below have one consumer at a time.
    const juce::ScopedLock consuming (consumerLock);

    std::shared_ptr<Job> job;

    while (finished.pop (job))
        job.reset();

    // Whatever is left in inbox, pending and messages is destroyed with them,
    // without being run.
}

void JobSystem::pushJob (std::unique_ptr<Job> job)
{
    if (job == nullptr)
        return;

    job->shouldStop = [this] { return stopping.load(); };
    job->post = [this] (std::function<void()>&& fn) { postToMessageThread (std::move (fn)); };
    job->jobSetup();

    {
        // Counted before it can finish, and the timer started for its report.
        const juce::ScopedLock sl (reportLock);
        ++outstanding;

        if (! isTimerRunning())
            startTimer (reportIntervalMs);
    }

    bool taken = false;

    {
        const juce::SpinLock::ScopedLockType sl (inboxLock);

        // When the inbox is full, push leaves the job with `job`, which deletes it.
        taken = inbox.push (std::move (job));
    }

    if (taken)
    {
        notify();
    }
    else
    {
        const juce::ScopedLock sl (reportLock);
        --outstanding;
    }
}

void JobSystem::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<Job> incoming;

        while (inbox.pop (incoming))
            pending.push (std::move (incoming));

        // With nothing to start, sleep until a push wakes us. A busy pool is
        // looked at again shortly: a job that ends wakes us too, but the pool
        // may count it a moment longer.
        if (pending.isEmpty())
        {
            wait (-1);
            continue;
        }

        if (pool.getNumJobs() >= pool.getNumThreads())
        {
            wait (busyPoolIntervalMs);
            continue;
        }

        std::shared_ptr<Job> next { pending.pop() };
        pool.addJob ([this, next]() mutable { work (next); });
    }
}

void JobSystem::work (std::shared_ptr<Job>& job)
{
    job->jobAction();

    if (job->action)
        job->action();

    {
        const juce::ScopedLock sl (mutex);

        // Moved, not copied: the message thread then holds the last reference
        // and the job is destroyed there, after its callback.
        if (! stopping)
            finished.push (std::move (job));
    }

    // The next pending job may start.
    notify();
}

void JobSystem::postToMessageThread (std::function<void()>&& fn)
{
    const juce::ScopedLock sl (mutex);

    if (! stopping)
        messages.push (std::move (fn));
}

void JobSystem::timerCallback()
{
    const juce::ScopedLock consuming (consumerLock);

    // Shutting down on another thread: nothing more is run.
    if (stopping)
        return;

    // Count the finished jobs first: a job's posts are queued before the job
    // itself, so every post of a job counted here is already in `messages` and
    // runs before that job's callback. Both counts are bounded so that a
    // function posting again from this thread cannot keep us here.
    auto numFinished = finished.getNumReady();
    auto numMessages = messages.getNumReady();

    std::function<void()> message;

    while (numMessages-- > 0 && messages.pop (message))
    {
        if (message)
            message();

        message = nullptr;
    }

    std::shared_ptr<Job> job;
    int reported = 0;

    while (numFinished-- > 0 && finished.pop (job))
    {
        job->jobCallback();

        if (job->callback)
            job->callback();

        job.reset();
        ++reported;
    }

    // Rest once every pushed job is reported and nothing it posted waits.
    const juce::ScopedLock sl (reportLock);
    outstanding -= reported;

    if (outstanding <= 0 && messages.getNumReady() == 0)
    {
        outstanding = 0;
        stopTimer();
    }
}

} // namespace Taskel
