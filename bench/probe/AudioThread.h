// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "probe/ProcessUsage.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

/** A thread that renders a block whenever an audio device at the given rate
    would ask for one: woken at each block's deadline, never earlier. A block
    that comes late moves the deadlines on, as a device's overrun does. */
class AudioThread
{
public:
    AudioThread (double sampleRate, int blockSize, std::function<void()> renderBlock)
        : periodNs (static_cast<long long> (blockSize / sampleRate * 1.0e9)),
          render (std::move (renderBlock)),
          thread ([this] { run(); })
    {
        while (threadId.load() == 0)
            std::this_thread::yield();
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    pid_t id() const { return threadId.load(); }

private:
    static long long nowNs()
    {
        timespec time {};
        clock_gettime (CLOCK_MONOTONIC, &time);
        return time.tv_sec * 1000000000LL + time.tv_nsec;
    }

    void run()
    {
        threadId = currentThreadId();
        auto deadline = nowNs();

        while (running)
        {
            render();
            deadline = std::max (deadline + periodNs, nowNs());

            const timespec wake { static_cast<time_t> (deadline / 1000000000LL), static_cast<long> (deadline % 1000000000LL) };
            clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        }
    }

    const long long periodNs;
    std::function<void()> render;
    std::atomic<bool> running { true };
    std::atomic<pid_t> threadId { 0 };
    std::thread thread; // last: it starts running at once
};
