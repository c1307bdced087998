// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** A small VST3 host: loads a bundle the way a DAW does, through the
    framework's VST3 hosting, and drives it with a play head of its own. Used
    by the velarin-host tool and by the integration tests. */
namespace HostHarness
{
/** A transport that the caller sets and advances. */
class PlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    /** Moves the position on by numSamples when playing. */
    void advance (int numSamples, double sampleRate);

    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool playing = false;
    juce::int64 timeInSamples = 0;
    bool reportsNothing = false; // a host whose play head answers no query
    bool reportsTempo = true;
    bool reportsPpq = true;
    TimeSignature timeSignature { 4, 4 };
    juce::Optional<double> ppqOfLastBarStart;   // as a VST3 host tells it, when it does
    juce::Optional<juce::int64> barCount;       // as an LV2 host tells it, when it does
};

/** What a host reads from the plug-in's VST3 factory. */
struct Registration
{
    struct ClassInfo
    {
        juce::String category, name, subCategories, vendor, version, sdkVersion, classId;
        bool manyInstances = false;
    };

    bool loaded = false;
    juce::String factoryVendor, factoryUrl, factoryEmail;
    bool unicodeStrings = false;
    std::vector<ClassInfo> classes;
};

/** The per-user VST3 folder of Linux hosts. */
juce::File userVst3Folder();

/** Reads the factory and class information straight from the bundle's module. */
Registration readRegistration (const juce::File& bundle);

/** The descriptions a host's scan finds in the bundle. */
juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle);

/** Creates an instance of the first plug-in in the bundle; empty with error set on failure. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                 int blockSize, juce::String& error);

struct LayoutCheck
{
    juce::String name;
    juce::AudioProcessor::BusesLayout layout;
};

/** The layouts a host typically offers: mono, stereo, mixed and surround. */
std::vector<LayoutCheck> typicalLayouts();

/** Runs buffer through the plug-in in blocks of blockSize, in place, advancing playHead. */
void render (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
             PlayHead& playHead, int blockSize);

/** The plug-in's own state chunk, taken out of what the host saves for it. */
juce::MemoryBlock getPluginChunk (juce::AudioPluginInstance& plugin);

/** Hands the plug-in one of its own chunks, wrapped as a host wraps it in a project. */
void setPluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk);

/** The XML of a plug-in chunk ("VC2!", length, text, zero byte), or nullptr. */
std::unique_ptr<juce::XmlElement> chunkToXml (const juce::MemoryBlock& chunk);

/** A plug-in chunk holding xml. */
juce::MemoryBlock xmlToChunk (const juce::XmlElement& xml);

/** A sine of the given frequency, the same on every channel. */
juce::AudioBuffer<float> makeTone (int numChannels, int numSamples, double sampleRate,
                                   double frequency = 440.0, float gain = 0.5f);
} // namespace HostHarness
