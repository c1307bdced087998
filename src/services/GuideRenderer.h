// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/GuideTrack.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace GuideTrack
{
/** Everything a WAV guide track is made of: equal requests give equal files. */
struct AudioRequest
{
    Style style = Style::audioFull;
    std::vector<Block> blocks;
    std::vector<Length> lengths;
    Tempo tempo { 0.0 };
    double sampleRate = 0.0;
    juce::StringArray cueNames;

    bool operator== (const AudioRequest& other) const;
    bool operator!= (const AudioRequest& other) const { return ! operator== (other); }
};

/** Writes WAV guide tracks into the cache folder on a thread of its own, so
    that a long song never stops the message thread; that thread sleeps while
    there is nothing to write. One track at a time: a new request gives up
    the one being written. The last complete file is kept for the next equal
    request while it exists.

    Used on the message thread, where its callbacks come. */
class Renderer : private juce::Thread,
                 private juce::AsyncUpdater
{
public:
    Renderer();

    /** Gives up a track being written (at its next piece) and stops the thread. */
    ~Renderer() override;

    /** Starts writing request into the cache folder, named for now, unless an
        equal one is being written there already. Earlier exports are cleared
        from the cache folder first. */
    void render (const AudioRequest& request, juce::Time now = juce::Time::getCurrentTime());

    /** Starts writing request to target, a file the user chose. The cache
        folder is left as it is, and the file is not kept for fileFor(). */
    void renderTo (const AudioRequest& request, const juce::File& target);

    /** The complete file of an earlier request equal to request, while it
        exists; else an empty file. */
    juce::File fileFor (const AudioRequest& request) const;

    /** Whether a track is being written, its callbacks not yet run. */
    bool isRendering() const noexcept { return rendering; }

    /** The share of the track being written that is done, 0..1. */
    double getProgress() const noexcept { return progress; }

    /** After pieces of the track were written and progress moved on visibly. */
    std::function<void (double progress)> onProgress;

    /** When the track is complete (written) or could not be written. */
    std::function<void (const juce::File& file, bool written)> onFinished;

    /** Called on the thread before each track is written into the cache
        folder: empties it of earlier exports. */
    std::function<void()> clearCache;

    /** Called on the thread after each piece; a test holds the writing up with it. */
    std::function<void()> afterPiece;

private:
    struct Result
    {
        AudioRequest request;
        juce::File file;
        bool written = false, intoCache = false;
    };

    void start (const AudioRequest& request, const juce::File& target, bool intoCache);

    void run() override;
    void handleAsyncUpdate() override;

    /** The request to write next, if any, and the generation it belongs to;
        marks it as the one being written. */
    bool takeNext (AudioRequest& request, juce::File& target, bool& intoCache, int& generationTaken);

    juce::CriticalSection lock;   // held briefly, never across disk work
    AudioRequest next, current;
    juce::File nextFile;
    bool hasNext = false, hasCurrent = false;
    bool nextIntoCache = false, currentIntoCache = false;
    Result finished, lastWritten;
    bool hasFinished = false, hasLastWritten = false;
    std::atomic<int> generation { 0 };

    std::atomic<bool> rendering { false };
    std::atomic<double> progress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (Renderer)
};
} // namespace GuideTrack
