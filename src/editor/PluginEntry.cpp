// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

// The one entry point the framework's plug-in wrappers call to make an
// instance. It lives with the editor because it is what gives the processor
// its editor: the engine library itself never needs the GUI.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelarinAudioProcessor (VelarinAudioProcessorEditor::create);
}
