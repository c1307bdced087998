#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelarinAudioProcessor;

/** The plug-in window. */
class VelarinAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelarinAudioProcessorEditor (VelarinAudioProcessor& processor);
    ~VelarinAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelarinAudioProcessorEditor)
};
