// SPDX-License-Identifier: GPL-3.0-or-later
// What the host keeps of an instance and hands back: the project chunk, and
// the name of the host's track.

#include "plugin/PluginProcessor.h"

#include "plugin/ProjectState.h"

namespace
{
/** The thread the editors live on, or the only thread there is (a bare
    command-line host runs no message thread at all). */
bool isEditorThread()
{
    return juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr;
}
} // namespace

void VelarinAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    dawInfo.setTrackName (properties.name);
}

void VelarinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    ProjectState::write (state, destData);
}

void VelarinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Applied here and now, whatever the thread: a host that restores on a
    // thread of its own may hold its message thread waiting for this one, and
    // expects the song in place when it plays or saves next. The project's
    // smoothing time reaches the ramp with the next block.
    const auto restored = ProjectState::read (state, data, sizeInBytes);

    if (! restored)
        return;

    // Only the editors belong to the message thread; elsewhere they are told
    // when it comes round.
    if (isEditorThread())
    {
        ProjectState::tellEditors (state, restored);
        return;
    }

    if (restored.songWide)
        songWideRestoreToTell = true;

    triggerAsyncUpdate();
}

void VelarinAudioProcessor::handleAsyncUpdate()
{
    ProjectState::tellEditors (state, { true, songWideRestoreToTell.exchange (false) });
}
