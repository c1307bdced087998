#include "plugin/PluginProcessor.h"

// The one entry point the framework's plug-in wrappers call to make an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelarinAudioProcessor();
}
