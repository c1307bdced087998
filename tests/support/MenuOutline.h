// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A menu as the user reads it, one line per entry: "-" for a separator,
    " (off)" after a disabled item and " (ticked)" after a ticked one. */
inline juce::StringArray menuOutline (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? juce::String ("-") : item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }

    return lines;
}
