// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"
#include "support/ArrangementSnapshot.h"

// The invariants every fuzz target checks of the arrangements it ends up with.

namespace FuzzChecks
{
/** An arrangement unlike anything the targets read, marked modified: what they read into. */
Arrangement readingTarget();

/** Aborts unless a is an arrangement the program can hold: a known genre, 1 to
    32 blocks of known types with heights 0 to 7, eight known lengths. */
void checkConforming (const Arrangement& a);

/** Aborts unless key decodes to a: the same genre, blocks and lengths, and the
    same texts as far as a key carries them (a key too long otherwise holds the
    start of the user text, or of the name). */
void checkDecodesTo (const juce::String& key, const Arrangement& a);

/** checkDecodesTo for the key a makes of itself, with its own user name. */
void checkKeyRoundTrip (const Arrangement& a);
} // namespace FuzzChecks
