// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the pictures of an arrangement (the export picture, the import
    preview) have in common: their titles and where a page draws them. */
namespace ArrangementPicture
{
/** Writes onto picture, in colour: the logo at the top right, userText at
    the top left and "- name -" centred at the top, at 32 of its pixels. */
void addTitles (juce::Image& picture, juce::Colour colour, const juce::String& userText, const juce::String& name);

/** Where a page of width × height draws picture: scaled to the full height
    and centred across. Empty without a picture. */
juce::Rectangle<int> areaIn (int width, int height, const juce::Image& picture);
} // namespace ArrangementPicture
