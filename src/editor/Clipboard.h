// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The system clipboard, for the texts the program copies (keys, XML, the
    prompt, reports) and pastes. On Linux the clipboard is a conversation with
    the program that copied: the framework's own side of it refuses other
    programs' requests for the text, so here a small owner of our own serves
    it on a thread of its own, and other programs, and the framework's text
    fields, can paste it. Elsewhere the framework's clipboard is used. */
namespace Clipboard
{
void copy (const juce::String& text);

juce::String paste();
} // namespace Clipboard
