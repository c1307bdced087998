// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

// A table of share-key cases and what the codec made of each when the table
// was written: it holds the key format still while the codec's code changes.
//
// A row is one line of tab-separated fields, its input then its outcome:
//     E  name  genre  userName  userText  blocks  lengths  ->  key  fits  locked
//     D  keyText                                           ->  the split fields,
//        the numbers, calculateLength, decrypt's result and what it decoded
// Blocks are "type:left:right" joined by ",", lengths numbers joined by ",".
namespace ShareKeyTable
{
struct Row
{
    juce::StringArray input;
    juce::StringArray outcome;
};

/** An arrangement to encode with encryptRAW (userText) ("@!" for its own userName). */
juce::StringArray encodeInput (const Arrangement& song, const juce::String& userText);

/** A text to read as a key and decode. */
juce::StringArray decodeInput (const juce::String& keyText);

/** What the codec makes of input today. */
juce::StringArray outcomeOf (const juce::StringArray& input);

/** The row as one line, and back; control characters and backslashes are escaped. */
juce::String formatRow (const Row& row);
bool parseRow (const juce::String& line, Row& row);
} // namespace ShareKeyTable
