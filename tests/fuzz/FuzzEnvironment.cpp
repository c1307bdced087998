// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEnvironment.h"

#include "PrivateHome.h"

#include <juce_events/juce_events.h>

namespace FuzzEnvironment
{
void start()
{
    static const PrivateHome home;

    // Never shut down: at exit its shutdown would run after statics of its own
    // that it uses are gone. The HOME is still removed.
    static const auto* const juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::String textOf (const uint8_t* data, size_t size)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
}
} // namespace FuzzEnvironment
