// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's icons: unit-sized shapes around the origin, which callers
    scale and move into place with an AffineTransform. Each is built on first
    use, so that no path exists before the framework does. */
namespace Paths
{
const juce::Path& left_arrow_control();  // filled triangle pointing left
const juce::Path& right_arrow_control(); // filled triangle pointing right
const juce::Path& down_carrot();         // open chevron pointing down
const juce::Path& left_carrot();
const juce::Path& right_carrot();
const juce::Path& down_arrow();          // the down chevron closed into a triangle
const juce::Path& left_arrow();
const juce::Path& right_arrow();
const juce::Path& minus();
const juce::Path& plus();
const juce::Path& search();              // a magnifier
const juce::Path& diamond();
const juce::Path& circle();
} // namespace Paths
