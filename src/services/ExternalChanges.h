// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace Cache
{
/** Word that another process's write changed one of the program's files,
    carried from the thread that noticed (a file's save thread, or one that
    saved or looked on the caller's behalf) to the message thread, where the library and the editors
    take it in. */
class ExternalChanges : private juce::AsyncUpdater
{
public:
    /** takeIn runs on the message thread after a change was noted. */
    explicit ExternalChanges (std::function<void()> takeIn) : takeInChanges (std::move (takeIn)) {}

    ~ExternalChanges() override { cancelPendingUpdate(); }

    /** Any thread. */
    void noteStoreChanged()
    {
        storeChanged = true;
        triggerAsyncUpdate();
    }

    /** Any thread. */
    void noteSettingsChanged()
    {
        settingsChanged = true;
        triggerAsyncUpdate();
    }

    /** Whether a change was noted since the last call. */
    bool takeStoreChange() noexcept { return storeChanged.exchange (false); }
    bool takeSettingsChange() noexcept { return settingsChanged.exchange (false); }

private:
    void handleAsyncUpdate() override { takeInChanges(); }

    std::function<void()> takeInChanges;
    std::atomic<bool> storeChanged { false }, settingsChanged { false };

    JUCE_DECLARE_NON_COPYABLE (ExternalChanges)
};
} // namespace Cache
