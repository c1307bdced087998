#include "editor/PluginEditor.h"

#include "model/Version.h"
#include "plugin/PluginProcessor.h"

VelarinAudioProcessorEditor::VelarinAudioProcessorEditor (VelarinAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (600, 200);
}

VelarinAudioProcessorEditor::~VelarinAudioProcessorEditor() = default;

void VelarinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c2230));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawFittedText (VelarinAudioProcessor::productName, getLocalBounds().reduced (20).removeFromTop (100),
                      juce::Justification::centred, 1);
    g.setFont (juce::Font (15.0f));
    g.drawFittedText ("Version " + juce::String (programVersion), getLocalBounds().reduced (20).removeFromBottom (60),
                      juce::Justification::centred, 1);
}
