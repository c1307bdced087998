// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

/** Runs the message loop for about this long. */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until done() holds, for at most ten seconds; whether it does. */
template <typename Condition>
bool eventually (Condition done)
{
    for (int i = 0; i < 1000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}
