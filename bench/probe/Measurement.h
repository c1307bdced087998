// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "probe/ProcessUsage.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <optional>

/** Runs the message loop while the process settles (at least settleMs, and
    until isSettled holds), then measures over windowMs and ends the loop. The
    readings are taken on the message thread, which is otherwise left alone:
    during the window the only timer of its own is the one that ends it. */
class Measurement : private juce::Timer
{
public:
    static constexpr int settleMs = 2000;
    static constexpr int windowMs = 5000;
    static constexpr int giveUpMs = 20000;

    explicit Measurement (std::function<bool()> settledCheck,
                          std::function<std::int64_t()> pixelsSoFar = [] { return std::int64_t {}; })
        : isSettled (std::move (settledCheck)), pixels (std::move (pixelsSoFar))
    {
    }

    /** False when the process never settled. */
    bool run()
    {
        startTimer (50);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return measured;
    }

    std::optional<CostOverWindow> cost;
    double pixelsPerSecond = 0.0;

private:
    void timerCallback() override
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - started;

        if (start.has_value())
        {
            const auto end = ProcessUsage::after();
            cost.emplace (*start, end);
            pixelsPerSecond = static_cast<double> (pixels() - pixelsAtStart) / cost->seconds;
            measured = true;
            finish();
        }
        else if (elapsed >= static_cast<juce::uint32> (settleMs) && isSettled())
        {
            startTimer (windowMs);
            pixelsAtStart = pixels();
            start = ProcessUsage::before();
        }
        else if (elapsed >= static_cast<juce::uint32> (giveUpMs))
        {
            finish();
        }
    }

    void finish()
    {
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    std::function<bool()> isSettled;
    std::function<std::int64_t()> pixels;
    const juce::uint32 started = juce::Time::getMillisecondCounter();
    std::optional<ProcessUsage> start;
    std::int64_t pixelsAtStart = 0;
    bool measured = false;
};
