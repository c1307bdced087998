// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/JobSystem.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Taskel::Job;
using Taskel::JobQueue;
using Taskel::JobSystem;

namespace
{
/** Runs the message loop until the condition holds or a generous deadline passes. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    // The deadline comes from the millisecond counter, and each pass hands the message thread a 5
    // ms slice so that timer ticks and posted messages are delivered between checks. With the
    // default 20000, the condition is polled about every 5 ms until roughly 20 s have passed, and
    // then false is returned.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        // Callbacks and posted functions reach the message thread only while this dispatch loop
        // runs, so tests that expect them must wait through pumpUntil rather than waitUntil.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Waits without running the message loop, for conditions met by other threads. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    // This helper sleeps 1 ms per pass and never dispatches messages, so anything queued for the
    // message thread stays pending. Tests use it to show that pool work advances with no message
    // loop running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

bool onMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

std::string currentThreadName()
{
    // Threads created through juce::Thread report their own name, which is how work done by the
    // job system shows up as "Pool". Any other thread falls back to "message" or "other".
    if (auto* thread = juce::Thread::getCurrentThread())
        return thread->getThreadName().toStdString();

    return onMessageThread() ? "message" : "other";
}

/** A thread-safe record of what happened where. */
struct Journal
{
    void add (const std::string& entry)
    {
        // Hooks append from the pool thread and the message thread at the same time, so every
        // access to entries goes through this mutex.
        const std::lock_guard<std::mutex> lock (mutex);
        entries.push_back (entry);
    }

    std::vector<std::string> get()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // This returns a copy taken under the lock, so a test can inspect it while other threads
        // keep adding entries.
        return entries;
    }

    std::mutex mutex;
    std::vector<std::string> entries;
};

/** Records every hook with the thread it ran on, and its own destruction. */
struct RecordingJob : Job
{
    RecordingJob (Journal& j, std::string n) : journal (j), name (std::move (n))
    {
        // The lambdas are logged next to the virtual hooks so a test can see whether jobAction
        // runs before action and whether jobCallback runs before callback.
        action = [this] { journal.add (name + " action " + currentThreadName()); };
        callback = [this] { journal.add (name + " callback " + currentThreadName()); };
    }

    // The destructor's entry lets tests count how many jobs the system destroyed, including jobs
    // that never ran.
    ~RecordingJob() override       { journal.add (name + " destroyed"); }

    void jobSetup() override       { journal.add (name + " setup " + currentThreadName()); }
    void jobAction() override      { journal.add (name + " jobAction " + currentThreadName()); }
    void jobCallback() override    { journal.add (name + " jobCallback " + currentThreadName()); }

    Journal& journal;
    std::string name;
};

/** A job whose action holds the pool until released or asked to stop. */
std::unique_ptr<RecordingJob> makeBlockingJob (Journal& journal, std::atomic<bool>& started,
                                               std::atomic<bool>& release, std::atomic<bool>& sawStop)
{
    auto job = std::make_unique<RecordingJob> (journal, "blocker");
    // The raw pointer is kept because ownership moves into the system, and the action needs it to
    // poll shouldStop() on its own job.
    auto* raw = job.get();

    job->action = [raw, &started, &release, &sawStop]
    {
        started = true;

        // The loop spins 1 ms at a time until the test releases it or the system asks it to stop.
        // sawStop then records which of the two ended it, so a normal finish can be told apart
        // from a shutdown.
        while (! release && ! raw->shouldStop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        sawStop = raw->shouldStop();
    };

    return job;
}

// The match is case-sensitive. "callback" matches "job callback message" but not "job jobCallback
// message", which is why tests count the two words separately.
int countContaining (const std::vector<std::string>& entries, const std::string& text)
{
    int n = 0;

    for (const auto& e : entries)
        if (e.find (text) != std::string::npos)
            ++n;

    return n;
}
} // namespace

//==============================================================================
TEST (JobQueue, NumbersJobsAsTheyArriveAndHandsOutTheOldestFirst)
{
    // The three jobs pushed here should get sequence numbers 0, 1 and 2 in push order and come
    // back oldest first. A pop on the empty queue should return nullptr.
    JobQueue queue;
    std::vector<Job*> pushed;

    for (int i = 0; i < 3; ++i)
    {
        auto job = std::make_unique<Job>();
        pushed.push_back (job.get());
        queue.push (std::move (job));
    }

    EXPECT_EQ (queue.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        auto job = queue.pop();
        ASSERT_EQ (job.get(), pushed[static_cast<std::size_t> (i)]);
        EXPECT_EQ (job->sequence, i);
    }

    EXPECT_TRUE (queue.isEmpty());
    EXPECT_EQ (queue.pop(), nullptr);

    // An emptied queue numbers from the start again; a partly emptied one does not.
    queue.push (std::make_unique<Job>());
    // Trace: the two jobs pushed into the emptied queue get 0 and 1. Popping 0 leaves 1 queued, so
    // the next push gets 2 rather than starting again from 0.
    queue.push (std::make_unique<Job>());
    EXPECT_EQ (queue.pop()->sequence, 0);
    queue.push (std::make_unique<Job>());
    EXPECT_EQ (queue.pop()->sequence, 1);
    EXPECT_EQ (queue.pop()->sequence, 2);
}

//==============================================================================
TEST (JobSystem, JobsQueuedBehindARunningOneRunOnceEachInTheOrderPushed)
{
    constexpr int numJobs = 50;
    Journal actions, callbacks;
    std::atomic<bool> started { false }, release { false }, sawStop { false };
    std::atomic<int> actionsDone { 0 };
    JobSystem system;

    // Pushed at once, most likely before the scheduler's first round: the
    // blocker holds the pool, so the others pile up waiting together.
    system.pushJob (makeBlockingJob (actions, started, release, sawStop));

    for (int i = 0; i < numJobs; ++i)
    {
        auto job = std::make_unique<Job>();
        const auto name = std::to_string (i);
        job->action = [&actions, &actionsDone, name]
        {
            actions.add (name + " " + currentThreadName());
            ++actionsDone;
        };
        job->callback = [&callbacks, name] { callbacks.add (name); };
        system.pushJob (std::move (job));
    }

    // No message loop runs until the actions are done: the scheduler needs none.
    ASSERT_TRUE (waitUntil ([&] { return started.load(); }));
    // The 30 ms pause lets the scheduler run several rounds while the blocker occupies the pool.
    // Any job started out of turn would then appear in the journal before the release.
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    release = true;
    ASSERT_TRUE (waitUntil ([&] { return actionsDone == numJobs; }));

    std::vector<std::string> expectedActions, expectedCallbacks;

    for (int i = 0; i < numJobs; ++i)
    {
        expectedActions.push_back (std::to_string (i) + " Pool");
        expectedCallbacks.push_back (std::to_string (i));
    }

    auto ran = actions.get();
    // The blocker's own entries are removed with a starts-with test, rfind at position 0, so only
    // the numbered jobs' actions are compared against the expected order.
    ran.erase (std::remove_if (ran.begin(), ran.end(), [] (const std::string& e) { return e.rfind ("blocker", 0) == 0; }),
               ran.end());
    EXPECT_EQ (ran, expectedActions);

    // The message loop is pumped only now, and the callbacks must still arrive in push order.
    ASSERT_TRUE (pumpUntil ([&] { return callbacks.get().size() == static_cast<std::size_t> (numJobs); }));
    EXPECT_EQ (callbacks.get(), expectedCallbacks);
    // A false value shows that the blocker ended through release and was not asked to stop.
    EXPECT_FALSE (sawStop);
}

TEST (JobSystem, RunsEachHookOnItsOwnThreadInOrder)
{
    Journal journal;
    JobSystem system;

    system.pushJob (std::make_unique<RecordingJob> (journal, "job"));

    // Setup happens inside pushJob, on the pushing thread.
    EXPECT_EQ (journal.get(), (std::vector<std::string> { "job setup message" }));

    // Destruction is the last event, so waiting for it guarantees that every hook has been logged.
    // The expected list shows each virtual hook running before its lambda counterpart.
    ASSERT_TRUE (pumpUntil ([&] { return countContaining (journal.get(), "destroyed") == 1; }));

    EXPECT_EQ (journal.get(), (std::vector<std::string> {
        "job setup message",
        "job jobAction Pool",
        "job action Pool",
        "job jobCallback message",
        "job callback message",
        "job destroyed" }));
}

TEST (JobSystem, AJobWithoutActionOrCallbackStillCompletes)
{
    JobSystem system;
    std::atomic<int> finished { 0 };

    // Hooked overrides only jobCallback and leaves action and callback empty, so reaching the
    // callback shows that empty functions do not stall a job.
    struct Hooked : Job
    {
        explicit Hooked (std::atomic<int>& f) : done (f) {}
        void jobCallback() override { ++done; }
        std::atomic<int>& done;
    };

    system.pushJob (std::make_unique<Hooked> (finished));
    // A null job must be accepted without disturbing the other job. Only the non-null job is
    // expected to complete.
    system.pushJob (nullptr);

    EXPECT_TRUE (pumpUntil ([&] { return finished == 1; }));
}

TEST (JobSystem, PostedFunctionsRunOnTheMessageThreadBeforeTheirJobsCallback)
{
    constexpr int numJobs = 40;
    Journal journal;
    std::atomic<int> callbacks { 0 };
    JobSystem system;

    for (int i = 0; i < numJobs; ++i)
    {
        auto job = std::make_unique<Job>();
        auto* raw = job.get();
        const auto name = std::to_string (i);

        // The function is posted from the pool thread. If it ran anywhere but the message thread,
        // it would log "post N off-thread", and the exact-match search below would fail for that
        // job.
        job->action = [raw, name, &journal]
        {
            raw->post ([name, &journal] { journal.add ("post " + name + (onMessageThread() ? "" : " off-thread")); });
        };

        job->callback = [name, &journal, &callbacks]
        {
            journal.add ("callback " + name);
            ++callbacks;
        };

        system.pushJob (std::move (job));
    }

    ASSERT_TRUE (pumpUntil ([&] { return callbacks == numJobs; }));

    const auto entries = journal.get();
    // Two entries per job, one post and one callback, shows that no post was lost or run twice.
    ASSERT_EQ (entries.size(), static_cast<std::size_t> (2 * numJobs));

    for (int i = 0; i < numJobs; ++i)
    {
        const auto name = std::to_string (i);
        const auto post = std::find (entries.begin(), entries.end(), "post " + name);
        const auto callback = std::find (entries.begin(), entries.end(), "callback " + name);

        ASSERT_NE (post, entries.end()) << name;
        ASSERT_NE (callback, entries.end()) << name;
        // Both iterators point into the same vector, so comparing them compares journal positions:
        // each job's post must come before its callback.
        EXPECT_LT (post, callback) << name;
    }
}

TEST (JobSystem, ARunningJobHoldsBackTheOthersUntilItEnds)
{
    Journal journal;
    std::atomic<bool> started { false }, release { false }, sawStop { false };
    std::atomic<int> running { 0 }, mostAtOnce { 0 }, callbacksOnMessageThread { 0 };
    JobSystem system;

    system.pushJob (makeBlockingJob (journal, started, release, sawStop));

    for (int i = 0; i < 3; ++i)
    {
        auto job = std::make_unique<RecordingJob> (journal, "later" + std::to_string (i));
        job->action = [&running, &mostAtOnce]
        {
            // running counts the actions active at once, and mostAtOnce keeps the largest value
            // seen.
            const int now = ++running;
            int seen = mostAtOnce;

            // compare_exchange_weak reloads seen when it fails, so the loop stops once mostAtOnce
            // is at least now. For example, with now 1 and seen 0, the loop stores 1.
            while (now > seen && ! mostAtOnce.compare_exchange_weak (seen, now)) {}

            // The 2 ms sleep widens the window in which overlapping actions would be caught.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            --running;
        };
        job->callback = [&callbacksOnMessageThread] { if (onMessageThread()) ++callbacksOnMessageThread; };
        system.pushJob (std::move (job));
    }

    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));

    // The scheduler polls every 2 ms: give it plenty of rounds to misbehave.
    pumpUntil ([] { return false; }, 100);
    // While the blocker runs, none of the three later jobs may have started, even after about 100
    // ms of scheduler rounds.
    EXPECT_EQ (countContaining (journal.get(), "later0 jobAction")
                 + countContaining (journal.get(), "later1 jobAction")
                 + countContaining (journal.get(), "later2 jobAction"), 0);

    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return callbacksOnMessageThread == 3; }));

    EXPECT_FALSE (sawStop);
    // A value of 1 means that no two of the later actions overlapped. The blocker is not counted,
    // because its action does not touch running.
    EXPECT_EQ (mostAtOnce, 1);
    EXPECT_EQ (countContaining (journal.get(), "blocker callback message"), 1);
}

TEST (JobSystem, ShuttingDownStopsTheRunningJobAndRunsNoCallbacks)
{
    Journal journal;
    std::atomic<bool> started { false }, release { false }, sawStop { false };
    // The system is held in a unique_ptr so the test can destroy it while the blocker is still
    // running.
    auto system = std::make_unique<JobSystem>();

    system->pushJob (makeBlockingJob (journal, started, release, sawStop));
    system->pushJob (std::make_unique<RecordingJob> (journal, "queued0"));
    system->pushJob (std::make_unique<RecordingJob> (journal, "queued1"));

    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));

    // The blocker ignores `release` from here on: only shouldStop() ends it.
    system.reset();
    // Pumping after destruction gives any callback that had already been posted a chance to run,
    // so the zero counts below are meaningful.
    pumpUntil ([] { return false; }, 50);

    const auto entries = journal.get();
    EXPECT_TRUE (sawStop);
    // Three entries are expected: the blocker plus both queued jobs, which are destroyed with the
    // system without ever running.
    EXPECT_EQ (countContaining (entries, "destroyed"), 3);
    EXPECT_EQ (countContaining (entries, "callback"), 0);
    EXPECT_EQ (countContaining (entries, "jobCallback"), 0);
    EXPECT_EQ (countContaining (entries, "queued0 action"), 0);
    EXPECT_EQ (countContaining (entries, "queued1 action"), 0);
}

TEST (JobSystem, AFinishedJobThatWasNotYetReportedIsDroppedAtShutdown)
{
    Journal journal;
    std::atomic<bool> actionDone { false };
    auto system = std::make_unique<JobSystem>();

    auto job = std::make_unique<RecordingJob> (journal, "done");
    auto* raw = job.get();
    // The action posts a function and then signals completion. Because no message loop runs before
    // the reset, neither the posted function nor the callback has a chance to be delivered.
    job->action = [&actionDone, raw] { raw->post ([raw] { raw->journal.add ("posted"); }); actionDone = true; };
    system->pushJob (std::move (job));

    // No message loop runs here, so the 2 ms dispatch cannot report the job.
    ASSERT_TRUE (waitUntil ([&] { return actionDone.load(); }));
    system.reset();
    pumpUntil ([] { return false; }, 50);

    const auto entries = journal.get();
    EXPECT_EQ (countContaining (entries, "done destroyed"), 1);
    EXPECT_EQ (countContaining (entries, "callback"), 0);
    // The function posted by the finished job is discarded along with its unreported callback.
    EXPECT_EQ (countContaining (entries, "posted"), 0);
}

TEST (JobSystem, JobsMayBePushedFromOtherThreads)
{
    JobSystem system;
    std::atomic<int> callbacks { 0 };

    auto parent = std::make_unique<Job>();
    // The child job is pushed from inside the parent's action, on the pool thread, while the test
    // thread may still be pushing its 20 jobs.
    parent->action = [&system, &callbacks]
    {
        // Pushed from the pool thread while the test thread pushes too.
        auto child = std::make_unique<Job>();
        child->callback = [&callbacks] { ++callbacks; };
        system.pushJob (std::move (child));
    };
    parent->callback = [&callbacks] { ++callbacks; };
    system.pushJob (std::move (parent));

    for (int i = 0; i < 20; ++i)
    {
        auto job = std::make_unique<Job>();
        job->callback = [&callbacks] { ++callbacks; };
        system.pushJob (std::move (job));
    }

    // 22 is the parent, its child and the 20 jobs pushed from the test thread, each counted once
    // by its callback.
    EXPECT_TRUE (pumpUntil ([&] { return callbacks == 22; }));
}

TEST (JobSystem, MayBeDestroyedOnAnotherThreadWhileTheMessageThreadReportsJobs)
{
    // The last plug-in instance of a process can go on any thread. Its job
    // system must then wait for a report in progress on the message thread
    // instead of emptying the same queues at the same time.
    for (int round = 0; round < 20; ++round)
    {
        // Each round uses a fresh system with 200 jobs whose callbacks yield, so destruction from
        // another thread is likely to overlap a report in progress.
        auto system = std::make_unique<JobSystem>();
        std::atomic<int> reported { 0 };
        std::atomic<bool> destroyed { false }, reportedAfterDestruction { false };

        for (int i = 0; i < 200; ++i)
        {
            auto job = std::make_unique<Job>();
            job->callback = [&]
            {
                // destroyed is set only after reset returns, so a true value here means a callback
                // ran after the system's destructor had finished.
                if (destroyed)
                    reportedAfterDestruction = true;

                ++reported;
                juce::Thread::sleep (0); // a report that takes a moment
            };
            system->pushJob (std::move (job));
        }

        // The test waits until reporting has begun so that the destructor runs while reports are
        // still being delivered.
        ASSERT_TRUE (pumpUntil ([&] { return reported > 0; }));

        std::thread destroyer ([&]
        {
            system.reset();
            destroyed = true;
        });

        // The message loop keeps running while the other thread destroys the system, so a
        // destructor that waits for the message thread can still finish.
        pumpUntil ([&] { return destroyed.load(); });
        destroyer.join();
        // This short extra pump catches any callback delivered after destruction.
        pumpUntil ([] { return false; }, 5);

        EXPECT_FALSE (reportedAfterDestruction) << round;
    }
}

TEST (JobSystem, TheMessageThreadIsWokenOnlyWhileJobsAreOutstanding)
{
    JobSystem system;
    // A system that has been given nothing should not be keeping its report timer going.
    EXPECT_FALSE (system.isReporting()) << "a job system that was given nothing wakes the message thread";

    // Twice: after resting, a pushed job still runs and reports.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<bool> release { false };
        std::atomic<int> posts { 0 }, callbacks { 0 };

        auto job = std::make_unique<Job>();
        auto* raw = job.get();
        job->action = [&release, &posts, raw]
        {
            while (! release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            raw->post ([&posts] { ++posts; });
        };
        job->callback = [&callbacks] { ++callbacks; };
        system.pushJob (std::move (job));

        // Reporting must be active right after the push, before any message loop has run.
        EXPECT_TRUE (system.isReporting()) << "a pushed job's report has no timer to run it";

        // While the job runs, the timer goes on, with nothing to report yet.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_TRUE (system.isReporting());

        release = true;
        ASSERT_TRUE (pumpUntil ([&] { return callbacks == 1; }));
        EXPECT_EQ (posts, 1);

        // Once the callback has run and nothing is outstanding, reporting must stop within 1 s.
        // The second round then checks that a later push starts it again.
        EXPECT_TRUE (pumpUntil ([&] { return ! system.isReporting(); }, 1000)) << "the timer runs on with nothing outstanding";
    }
}
