// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in that does nothing but what every block of Velarin's must: ask the
// host's play head where the transport stands and leave the audio as it is.
// Its buses, layout checks and MIDI flags are Velarin's, so that the
// framework's wrapper does the same work around both.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class ReferenceProcessor : public juce::AudioProcessor
{
public:
    ReferenceProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Velarin Reference"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto output = layouts.getMainOutputChannelSet();

        if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
            return false;

        return layouts.getMainInputChannelSet() == output;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                playing = position->getIsPlaying();
    }

    using juce::AudioProcessor::processBlock;

protected:
    bool canApplyBusesLayout (const BusesLayout& layouts) const override
    {
        // As Velarin: in Ardour the buses keep the layout Ardour has read.
        if (wrapperType == wrapperType_VST3 && juce::PluginHostType().isArdour())
            return false;

        return isBusesLayoutSupported (layouts);
    }

private:
    // Kept so that the position is read for something.
    bool playing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceProcessor)
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReferenceProcessor();
}
