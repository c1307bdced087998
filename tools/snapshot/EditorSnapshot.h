// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The editor of a fresh plug-in instance, drawn off screen. Shared by the
    snapshot tool, the editor tests and the repaint benchmark. */
namespace EditorSnapshot
{
struct Options
{
    double scale = 1.0;
    juce::String key;            // a share key to load; empty keeps the default arrangement
    juce::String theme = "Normal";
    float hue = 0.0f;
    bool baseColours = false;    // the theme's base table, as a shift-click on the palette shows it
    bool collapsed = false;
    float inputLevel = 0.0f, outputLevel = 0.0f;
    std::vector<Block::Type> mutedTypes; // the instance mutes every block of these types
    double curtainBegin = 0.0, curtainEnd = -1.0; // the whole-song mask's edges in bars; an end below 0: the song's end
    juce::String importKey;      // not empty: the import page, with this text in its field and its preview
    juce::String importHint;     // not empty: the import page, its empty field showing this hint
    bool about = false;          // the about page over the editor
    int focusedBlock = -1;       // 0 or more: the keyboard's focus ring on that block of the row
};

/** The block type a command line names: its internal name ("Verse", "PreChorus"),
    any case, or its number 0 to 7; false when text names none. */
bool parseBlockType (const juce::String& text, Block::Type& type);

/** Builds a processor and its editor as options say and draws the whole editor. */
juce::Image render (const Options& options);
} // namespace EditorSnapshot
