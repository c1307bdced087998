#include "plugin/PluginProcessor.h"

#include <cmath>

const juce::String VelarinAudioProcessor::productName ("Velarin");
const juce::String VelarinAudioProcessor::programName ("Default");

VelarinAudioProcessor::VelarinAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VelarinAudioProcessor::~VelarinAudioProcessor() = default;

const juce::String VelarinAudioProcessor::getName() const { return productName; }
bool VelarinAudioProcessor::acceptsMidi() const           { return false; }
bool VelarinAudioProcessor::producesMidi() const          { return true; }
bool VelarinAudioProcessor::isMidiEffect() const          { return false; }
double VelarinAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelarinAudioProcessor::hasEditor() const             { return true; }

// One program. It carries a name because hosts and the VST3 conformance
// checks treat a nameless program list as broken.
int VelarinAudioProcessor::getNumPrograms()                            { return 1; }
int VelarinAudioProcessor::getCurrentProgram()                         { return 0; }
void VelarinAudioProcessor::setCurrentProgram (int)                    {}
const juce::String VelarinAudioProcessor::getProgramName (int)         { return programName; }
void VelarinAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VelarinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

double VelarinAudioProcessor::readHostTempo() const
{
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
                return juce::jlimit (DawInfo::minBpm, DawInfo::maxBpm, *bpm);

    return DawInfo::defaultBpm;
}

void VelarinAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto rampSamples = static_cast<int> (std::floor (smoothingSeconds * sampleRate));

    gainSmoothers.clear();

    for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
    {
        auto& ramp = gainSmoothers.emplace_back (1.0f);
        ramp.reset (rampSamples);
        ramp.setCurrentAndTargetValue (1.0f);
    }

    dawInfo.sampleRate = sampleRate;

    meterRelease = static_cast<float> (std::exp (-1.0 / (0.5 * sampleRate)));
    meterAttack = static_cast<float> (std::exp (-1.0 / (0.05 * sampleRate)));

    const auto bpm = readHostTempo();

    dawInfo.isPlaying = false;
    dawInfo.position = 0.0;
    dawInfo.bpm = bpm;
    dawInfo.sampleRate = sampleRate;
}

void VelarinAudioProcessor::releaseResources() {}

void VelarinAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The audio passes through untouched; the MIDI buffer stays as the host passed it.
}

void VelarinAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void VelarinAudioProcessor::setStateInformation (const void*, int) {}
