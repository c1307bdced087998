// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Text that comes from outside the program: the bytes of a file, of a host's
    chunk or of the clipboard. The framework copies such bytes into a String
    as they are, and steps through a String by the length each lead byte
    announces; a character cut short at the end of the text makes it step past
    the terminating zero and read on beyond the text. */
namespace ForeignText
{
/** text itself when its UTF-8 is well formed; otherwise the text decoded and
    written again, each malformed character as U+FFFD. */
juce::String repaired (const juce::String& text);

/** The text that numBytes of UTF-8 at data spell, up to a zero byte, repaired.
    Nothing beyond data + numBytes is read. */
juce::String fromUtf8 (const void* data, size_t numBytes);
} // namespace ForeignText
