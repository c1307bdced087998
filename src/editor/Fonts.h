// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's three typefaces, built once from the embedded Roboto fonts.
    Callers set the height at each use: Fonts::regular().withHeight (16.0f * scale). */
namespace Fonts
{
const juce::Font& light();
const juce::Font& regular();
const juce::Font& bold();
} // namespace Fonts
