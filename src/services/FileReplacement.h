// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Files replaced whole: the new content goes into a hidden temporary beside
    the target, ".<name>.tmp-<hex digits>", which is written to the disk and
    then renamed over the target. A crash or a kill at any moment leaves the
    target as it was or whole and new, never in between; what it may leave is
    a stale temporary, which removeStaleTemporaries() takes away later.

    While a process writes a temporary it holds an exclusive lock on it (on
    POSIX systems an flock; on Windows the open file itself, which cannot be
    deleted), so that another process cleaning up never takes away a
    temporary that is still being written. */
namespace FileReplacement
{
/** Replaces target by what write puts into a stream; false, with target
    unchanged, if write returns false or any step fails. */
bool replace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

/** Whether candidate is a temporary that replace() makes for target. */
bool isTemporaryOf (const juce::File& candidate, const juce::File& target);

/** Deletes the temporaries of target that no process is writing any more;
    returns how many it deleted. Any other file is left alone. */
int removeStaleTemporaries (const juce::File& target);
} // namespace FileReplacement
