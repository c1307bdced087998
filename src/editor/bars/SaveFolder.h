// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/** Where a save dialog starts: the first of the user's folders that exists,
    else the home folder. Many Linux desktops have no desktop, music or
    pictures folder, and a dialog proposing a file in a missing folder may
    save nothing at all. */
inline juce::File firstExistingSaveFolder (std::initializer_list<juce::File::SpecialLocationType> preferred)
{
    for (const auto location : preferred)
        if (const auto folder = juce::File::getSpecialLocation (location); folder.isDirectory())
            return folder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
