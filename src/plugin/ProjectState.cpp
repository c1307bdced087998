// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ProjectState.h"

#include "model/Finite.h"
#include "model/ForeignText.h"
#include "model/SafeXml.h"
#include "services/Callbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace ProjectState
{
namespace
{
    const juce::Identifier rootTag ("VelarinState"), globalTag ("Global"), localTag ("Local"),
        keyId ("key"), sendMidiId ("sendMidi"), singleNoteId ("singleNote"), posOffsetId ("posOffset"),
        hostMeterId ("hostMeter"),
        widthId ("width"), modifiedId ("modified"), themeTag ("theme");

    constexpr juce::uint32 chunkMagic = 0x21324356; // "VC2!"
    constexpr int headerSize = 8;

    // A real chunk is a few tens of kilobytes and five levels deep.
    constexpr int maxXmlLength = 8 * 1024 * 1024;
    constexpr int maxDepth = 16;

    constexpr double maxStartPosition = 1024.0;
    constexpr double maxEditorWidth = 100000.0;

    double finiteIn (double value, double low, double high) noexcept
    {
        return juce::jlimit (low, high, finiteOr (value, 0.0));
    }

    /** Whether the framework reads text as a number without overflowing an
        int, which it does on an exponent of ten digits or more, and in
        negating a leading integer of as many. */
    bool readsSafelyAsANumber (const juce::String& text)
    {
        const auto tooLong = [] (const juce::String& digitsAndMore)
        {
            return digitsAndMore.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0").length() >= 10;
        };

        if (const auto start = text.trimStart(); start.startsWithChar ('-') && tooLong (start.substring (1)))
            return false;

        for (auto e = text.indexOfAnyOf ("eE"); e >= 0; e = text.indexOfAnyOf ("eE", e + 1))
        {
            auto exponent = text.substring (e + 1);

            if (exponent.startsWithChar ('-') || exponent.startsWithChar ('+'))
                exponent = exponent.substring (1);

            if (tooLong (exponent))
                return false;
        }

        return true;
    }

    /** Every property of a chunk but the share key is read as a number or a
        flag: text the framework cannot read as one safely reads as absent. */
    void dropNumbersTooLongToRead (juce::ValueTree tree)
    {
        for (auto i = tree.getNumProperties(); --i >= 0;)
        {
            const auto name = tree.getPropertyName (i);

            if (name != keyId && ! readsSafelyAsANumber (tree[name].toString()))
                tree.removeProperty (name, nullptr);
        }

        for (auto child : tree)
            dropNumbersTooLongToRead (child);
    }

    /** Whether a restore applies its song-wide part: alone in the process (a
        project of one track, or a host that restores each instance as soon as it
        is made), or the first to do so while the song is still the one every
        process starts with (a host that makes every instance before restoring
        any). A song the user has edited or loaded is never replaced.
        Under instancesLock. */
    bool appliesSongWidePart (const Global::State& shared)
    {
        return shared.instances.size() < 2 || (! shared.songRestored && ! shared.songChangedSinceStart());
    }

    void restoreGlobalPart (State& state, const juce::ValueTree& global)
    {
        auto& shared = state.global.get();

        // Decoding replaces the song and clears its flag of unsaved changes:
        // the flag the project was saved with comes back after it.
        if (global.hasProperty (keyId) && shared.fromKey (global[keyId].toString()))
        {
            const SpinLock::ScopedLockType sl (shared.current.lock);
            shared.current.modified = global.getProperty (modifiedId, false);
        }

        if (const auto theme = global.getChildWithName (themeTag); theme.isValid())
            state.applyTheme (*themeFromTree (theme));

        shared.sendMidi = global.getProperty (sendMidiId, false);
        shared.singleNote = global.getProperty (singleNoteId, false);
        shared.posOffset = finiteIn (global.getProperty (posOffsetId, 0.0), 0.0, maxStartPosition);
        // Projects saved before bars could follow the host's meter keep four quarter notes.
        shared.barsFollowHostMeter = global.getProperty (hostMeterId, false);
        shared.editorWidth = static_cast<float> (finiteIn (global.getProperty (widthId, 0.0), 0.0, maxEditorWidth));
        shared.songRestored = true;
    }
} // namespace

juce::ValueTree createTree (const State& state)
{
    const auto& shared = state.global.get();

    // A host may save on a thread of its own: the arrangement is read under
    // its lock (in toKey), the theme under the lock its writers hold.
    juce::ValueTree theme;
    bool modified = false;

    {
        const juce::ScopedLock sl (shared.instancesLock);
        theme = themeToTree (shared.theme);
    }

    {
        const SpinLock::ScopedReadLockType sl (shared.current.lock);
        modified = shared.current.modified;
    }

    juce::ValueTree global (globalTag);
    global.setProperty (keyId, shared.toKey(), nullptr);
    global.appendChild (theme, nullptr);
    global.setProperty (sendMidiId, shared.sendMidi.load(), nullptr);
    global.setProperty (singleNoteId, shared.singleNote.load(), nullptr);
    global.setProperty (posOffsetId, shared.posOffset.load(), nullptr);
    global.setProperty (widthId, static_cast<double> (shared.editorWidth.load()), nullptr);
    global.setProperty (modifiedId, modified, nullptr);
    global.setProperty (hostMeterId, shared.barsFollowHostMeter.load(), nullptr);

    juce::ValueTree root (rootTag);
    root.appendChild (global, nullptr);
    root.appendChild (state.local.toTree(), nullptr);
    return root;
}

void write (const State& state, juce::MemoryBlock& destData)
{
    if (const auto xml = createTree (state).createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != chunkMagic)
        return {};

    const auto storedLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto length = juce::jmin (storedLength, static_cast<juce::int64> (sizeInBytes - headerSize));

    if (length <= 0 || length > maxXmlLength)
        return {};

    return SafeXml::parse (ForeignText::fromUtf8 (bytes + headerSize, static_cast<size_t> (length)), maxXmlLength, maxDepth);
}

Restored restoreTree (State& state, const juce::ValueTree& tree)
{
    const auto global = tree.getChildWithName (globalTag);
    const auto local = tree.getChildWithName (localTag);

    if (! tree.hasType (rootTag) || ! global.isValid() || ! local.isValid())
        return {};

    auto& shared = state.global.get();
    Restored restored { true, false };

    // Hosts may restore on threads of their own, several at once: one restore
    // at a time decides and applies, and the themes it writes are guarded by
    // this lock too. The message thread is never waited for.
    const juce::ScopedLock sl (shared.instancesLock);

    // Every instance of a project carries the song-wide part; one applies it.
    if (appliesSongWidePart (shared))
    {
        restoreGlobalPart (state, global);
        restored.songWide = true;
    }

    state.local.fromTree (local);
    return restored;
}

Restored read (State& state, const void* data, int sizeInBytes)
{
    const auto xml = parseChunk (data, sizeInBytes);

    if (xml == nullptr)
        return {};

    const auto tree = juce::ValueTree::fromXml (*xml);
    dropNumbersTooLongToRead (tree);
    return restoreTree (state, tree);
}

void tellEditors (State& state, Restored restored)
{
    if (! restored)
        return;

    auto& callbacks = state.global->callbacks;

    // A new theme lays every editor out again; the song and the masks reload.
    if (restored.songWide)
        callbacks.trigger (Callbacks::Global::resize);

    callbacks.trigger (Callbacks::Global::arrangement);
}
} // namespace ProjectState
