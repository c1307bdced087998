// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

// The XML form of an arrangement, as it travels on the clipboard: "XML Copy"
// writes it, the import page's paste reads it, and a language model asked
// with XML_Prompt (model/XmlPrompt.h) answers in it.

namespace ArrangementXml
{
/** The document of song: the root "Arrangement" with its "Blocks" and "Types".
    blockNames are the numbered display names of the blocks (State::getBlockNames);
    a block without one gets its type's name in the song's genre. */
std::unique_ptr<juce::XmlElement> createDocument (const Arrangement& song, double bpm,
                                                  const juce::StringArray& blockNames);

/** The document as text in the framework's default format, ready for the clipboard. */
juce::String write (const Arrangement& song, double bpm, const juce::StringArray& blockNames);

/** Reads an XML arrangement into target. Returns false, leaving target exactly
    as it was, when the text is not an arrangement this program can hold: not
    XML, another root, an unknown genre, no usable blocks or more than 32.
    Heights are clipped to 0 to 7. The song read is the one its key gives
    back: "_" in the name reads as a space, the user text keeps letters, digits
    and spaces, without leading zeros. On success target is unmodified, with
    its key refreshed; its blocks and lengths change under its lock. */
bool read (const juce::String& text, Arrangement& target);

/** What the import page's paste puts into the key field: the share key of the
    arrangement the clipboard text describes, or else the text itself, trimmed. */
juce::String toKeyFieldText (const juce::String& clipboardText);
} // namespace ArrangementXml
