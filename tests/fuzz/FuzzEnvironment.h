// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace FuzzEnvironment
{
/** Gives the process a private HOME, then starts the framework; both stay
    until the process exits. Call it first in LLVMFuzzerInitialize, before
    anything reads settings or arrangement files. */
void start();

/** A fresh folder inside the private HOME for a target's scratch files. */
juce::File scratchFolder (const juce::String& name);

/** The input as text, the way the clipboard hands it over: its bytes as they
    are (up to a zero byte), malformed UTF-8 included. */
juce::String textOf (const uint8_t* data, size_t size);
} // namespace FuzzEnvironment
