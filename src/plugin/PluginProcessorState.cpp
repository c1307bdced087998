// What the host keeps of an instance and hands back: the project chunk, and
// the name of the host's track.

#include "plugin/PluginProcessor.h"

#include "plugin/ProjectState.h"

void VelarinAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    dawInfo.setTrackName (properties.name);
}

void VelarinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    {
        // A chunk not yet applied is this instance's state as far as the host knows.
        const juce::ScopedLock sl (pendingStateLock);

        if (statePending)
        {
            destData = pendingState;
            return;
        }
    }

    ProjectState::write (state, destData);
}

void VelarinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Without any message thread (a bare command-line host) this thread is the only one.
    if (juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        {
            // A restore on the message thread supersedes one still waiting.
            const juce::ScopedLock sl (pendingStateLock);
            statePending = false;
            pendingState.reset();
        }

        cancelPendingUpdate();
        applyState (data, sizeInBytes);
        return;
    }

    // Hosts should restore on the message thread, and some do not (on Linux,
    // until an editor opens, the framework runs its messages on a thread of its
    // own). The shared arrangement, the theme and every open editor belong to
    // the message thread, so the chunk is applied there. Parsing needs nothing
    // shared, so what is not a chunk of ours is refused here, at once.
    if (ProjectState::parseChunk (data, sizeInBytes) == nullptr)
        return;

    {
        const juce::ScopedLock sl (pendingStateLock);
        pendingState.replaceAll (data, static_cast<size_t> (sizeInBytes));
        statePending = true;
        pendingStateApplied.reset();
    }

    triggerAsyncUpdate();

    // A host that restores and then plays expects the song in place, so the
    // call waits for the message thread, but never for long: that thread may
    // itself be waiting for this one. Until the chunk is applied, it is what
    // this instance saves.
    pendingStateApplied.wait (restoreWaitMs);
}

bool VelarinAudioProcessor::hasPendingState() const
{
    const juce::ScopedLock sl (pendingStateLock);
    return statePending;
}

void VelarinAudioProcessor::handleAsyncUpdate()
{
    juce::MemoryBlock chunk;

    {
        const juce::ScopedLock sl (pendingStateLock);

        if (! statePending)
            return;

        chunk = pendingState;
    }

    applyState (chunk.getData(), static_cast<int> (chunk.getSize()));

    {
        // Dropped only now, so that a save in between still finds the chunk; a
        // newer one that arrived meanwhile stays for the update it triggered.
        const juce::ScopedLock sl (pendingStateLock);

        if (pendingState == chunk)
        {
            pendingState.reset();
            statePending = false;
        }
    }

    pendingStateApplied.signal();
}

void VelarinAudioProcessor::applyState (const void* data, int sizeInBytes)
{
    // The project's smoothing time reaches the ramps with the next block.
    ProjectState::read (state, data, sizeInBytes);
}
