#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

// Defined beside the editor so that the engine library never needs the GUI.
juce::AudioProcessorEditor* VelarinAudioProcessor::createEditor()
{
    return new VelarinAudioProcessorEditor (*this);
}
