// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GuideRenderer.h"

#include "services/CacheFile.h"

namespace GuideTrack
{
namespace
{
    // How far the writing moves on between two reports to the message thread.
    constexpr double progressStep = 0.01;
} // namespace

// A single background thread writes WAV guide tracks for requests made on the message thread.
// start() puts each request into one pending slot, replacing any request not yet taken, and bumps
// generation so that a track already being written is given up at its next piece. run() takes the
// pending request under lock, writes it without holding the lock, and stores the outcome in
// finished. handleAsyncUpdate() then reports either progress or the outcome on the message thread,
// and keeps the last complete cache file for fileFor().
bool AudioRequest::operator== (const AudioRequest& other) const
{
    return style == other.style && blocks == other.blocks && lengths == other.lengths && tempo == other.tempo
        && sampleRate == other.sampleRate && cueNames == other.cueNames;
}

Renderer::Renderer() : juce::Thread ("Velarin Guide Track") {}

Renderer::~Renderer()
{
    // Bumping generation first makes stillWanted() false, so a write in progress stops at its next
    // piece rather than running to the end before stopThread returns.
    ++generation;
    signalThreadShouldExit();
    notify();
    stopThread (5000);
    // This runs after the thread has stopped, so no update that run() queued can reach a destroyed
    // object.
    cancelPendingUpdate();
}

void Renderer::render (const AudioRequest& request, juce::Time now)
{
    {
        const juce::ScopedLock sl (lock);

        // A request is skipped only when an equal cache write is under way and nothing newer is
        // pending. If a different request is pending, it would replace the running one, so the
        // equal request has to be queued again.
        if (hasCurrent && currentIntoCache && ! hasNext && current == request)
            return;
    }

    start (request, Cache::getDirectory().getChildFile (fileName (now) + extensionOf (request.style)), true);
}

void Renderer::renderTo (const AudioRequest& request, const juce::File& target)
{
    start (request, target, false);
}

void Renderer::start (const AudioRequest& request, const juce::File& target, bool intoCache)
{
    {
        const juce::ScopedLock sl (lock);
        next = request;
        nextFile = target;
        nextIntoCache = intoCache;
        hasNext = true;
        ++generation; // the track being written, if any, is given up at its next piece
    }

    rendering = true;
    progress = 0.0;

    // notify() wakes the wait (-1) in run(), which then takes the new request.
    if (isThreadRunning())
        notify();
    else
        startThread (juce::Thread::Priority::low);
}

juce::File Renderer::fileFor (const AudioRequest& request) const
{
    juce::File file;

    {
        const juce::ScopedLock sl (lock);

        if (hasLastWritten && lastWritten.request == request)
            file = lastWritten.file;
    }

    // Another export clears the cache folder, and a host may move a dragged file away.
    return file.existsAsFile() ? file : juce::File();
}

bool Renderer::takeNext (AudioRequest& request, juce::File& target, bool& intoCache, int& taken)
{
    const juce::ScopedLock sl (lock);

    if (! hasNext)
        return false;

    request = current = next;
    target = nextFile;
    intoCache = currentIntoCache = nextIntoCache;
    // Any later start() changes generation, so this recorded value no longer matches and the write
    // in progress is given up.
    taken = generation;
    hasNext = false;
    hasCurrent = true;
    return true;
}

void Renderer::run()
{
    while (! threadShouldExit())
    {
        AudioRequest request;
        juce::File target;
        bool intoCache = false;
        int started = 0;

        if (! takeNext (request, target, intoCache, started))
        {
            wait (-1);
            continue;
        }

        const auto stillWanted = [this, started] { return ! threadShouldExit() && generation == started; };

        if (intoCache && clearCache)
            clearCache();

        auto lastReported = 0.0;
        const auto written = stillWanted()
                          && writeWavFile (target, request.blocks, request.lengths, request.style, request.tempo,
                                           request.sampleRate, request.cueNames, [&] (double done)
                                           {
                                               progress = done;

                                               // Example: reports go out at done 0.012, then at
                                               // 0.022 or later, but not at 0.015. This keeps async
                                               // updates to about one for each percent of progress.
                                               if (done - lastReported >= progressStep)
                                               {
                                                   lastReported = done;
                                                   triggerAsyncUpdate();
                                               }

                                               if (afterPiece)
                                                   afterPiece();

                                               return stillWanted();
                                           });

        // A request that was given up leaves no result and fires no callback. Only hasCurrent is
        // cleared, so that rendering can be worked out again.
        const auto givenUp = ! stillWanted();

        {
            const juce::ScopedLock sl (lock);
            hasCurrent = false;

            if (! givenUp)
            {
                finished = { std::move (request), target, written, intoCache };
                hasFinished = true;
            }
        }

        if (! givenUp)
            triggerAsyncUpdate();
    }
}

void Renderer::handleAsyncUpdate()
{
    Result result;
    bool done = false;

    {
        const juce::ScopedLock sl (lock);

        if (hasFinished)
        {
            done = true;
            result = finished;
            hasFinished = false;

            if (result.written && result.intoCache)
            {
                lastWritten = result;
                hasLastWritten = true;
            }

            // Rendering stays true while another request is pending or being written.
            rendering = hasNext || hasCurrent;
        }
    }

    // A finished result is reported instead of progress, never together with it.
    if (done)
    {
        if (onFinished)
            onFinished (result.file, result.written);

        return;
    }

    if (rendering && onProgress)
        onProgress (progress);
}
} // namespace GuideTrack
