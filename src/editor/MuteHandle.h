// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Components
{
/** One edge of an audible stretch (of a block, or of the whole song), drawn
    and grabbed as a triangle. */
struct MuteHandle
{
    bool isBegin = false;
    double value = 0.0; // bars from the start of the frame
    juce::Path path;    // the triangle, drawn and hit-tested
};
} // namespace Components
