// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginHost.h"

// The macro gives only the VST3 SDK's interface declarations used below, such as IPluginFactory
// and PClassInfo2, and it is undefined right after the include.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <cmath>

namespace HostHarness
{
// With reportsNothing set, the plug-in sees an empty position; otherwise tempo and ppq appear only
// when their flags are set, and the remaining fields are always filled in.
juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    if (reportsNothing)
        return {};

    PositionInfo info;

    if (reportsTempo)
        info.setBpm (bpm);

    if (reportsPpq)
        info.setPpqPosition (ppqPosition);

    info.setIsPlaying (playing);
    info.setTimeInSamples (timeInSamples);
    // Seconds are derived from ppq even when no tempo is reported: ppq 8 at 120 bpm gives 8 * 60 /
    // 120 = 4 s, and a tempo of zero gives 0 instead of a division by zero.
    info.setTimeInSeconds (bpm > 0.0 ? ppqPosition * 60.0 / bpm : 0.0);
    info.setTimeSignature (timeSignature);
    info.setPpqPositionOfLastBarStart (ppqOfLastBarStart);
    info.setBarCount (barCount);
    return info;
}

// Moves the position only while playing; at 120 bpm and 48000 Hz, 512 samples add 512 and 512 /
// 48000 * 120 / 60 ≈ 0.0213 beats.
void PlayHead::advance (int numSamples, double sampleRate)
{
    if (! playing)
        return;

    timeInSamples += numSamples;
    ppqPosition += numSamples / sampleRate * bpm / 60.0;
}

// The per-user VST3 folder, ~/.vst3.
juce::File userVst3Folder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
}

namespace
{
    // Linux bundles keep the module in Contents/<architecture>-linux/<name>.so.
    juce::File moduleInBundle (const juce::File& bundle)
    {
        // Returns the first "*-linux" folder under Contents that holds <bundle name>.so, or an
        // empty File, whose open then fails in readRegistration.
        const auto name = bundle.getFileNameWithoutExtension() + ".so";

        for (const auto& entry : juce::RangedDirectoryIterator (bundle.getChildFile ("Contents"), false, "*-linux",
                                                                juce::File::findDirectories))
            if (entry.getFile().getChildFile (name).existsAsFile())
                return entry.getFile().getChildFile (name);

        return {};
    }

    // The SDK's fixed-size char arrays need not be terminated, so the length is capped at the
    // array's capacity.
    juce::String fromChars (const Steinberg::char8* text, size_t capacity)
    {
        return juce::String (juce::CharPointer_UTF8 (text), strnlen (text, capacity));
    }

    // Counts UTF-16 units up to the first zero or the capacity, for the same reason as fromChars.
    juce::String fromWideChars (const Steinberg::char16* text, size_t capacity)
    {
        size_t length = 0;

        while (length < capacity && text[length] != 0)
            ++length;

        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)), length);
    }
} // namespace

Registration readRegistration (const juce::File& bundle)
{
    using namespace Steinberg;
    Registration registration;

    juce::DynamicLibrary library;

    // Every early return leaves loaded false and classes empty.
    if (! library.open (moduleInBundle (bundle).getFullPathName()))
        return registration;

    using EntryProc = bool (PLUGIN_API*) (void*);
    using ExitProc = bool (PLUGIN_API*) ();
    using FactoryProc = IPluginFactory* (PLUGIN_API*) ();

    auto entry = reinterpret_cast<EntryProc> (library.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ExitProc> (library.getFunction ("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryProc> (library.getFunction ("GetPluginFactory"));

    // ModuleEntry is optional and is called only when exported, with the native library handle; a
    // false result ends the read before the factory is used.
    if (getFactory == nullptr || (entry != nullptr && ! entry (library.getNativeHandle())))
        return registration;

    if (auto* factory = getFactory())
    {
        PFactoryInfo factoryInfo;

        if (factory->getFactoryInfo (&factoryInfo) == kResultOk)
        {
            // loaded is set only when the factory info is read, not merely when the module opens.
            registration.loaded = true;
            registration.factoryVendor = fromChars (factoryInfo.vendor, PFactoryInfo::kNameSize);
            registration.factoryUrl = fromChars (factoryInfo.url, PFactoryInfo::kURLSize);
            registration.factoryEmail = fromChars (factoryInfo.email, PFactoryInfo::kEmailSize);
            registration.unicodeStrings = (factoryInfo.flags & PFactoryInfo::kUnicode) != 0;
        }

        IPluginFactory2* factory2 = nullptr;
        IPluginFactory3* factory3 = nullptr;
        // Each successful queryInterface adds a reference, which is released with the factory's
        // own at the end.
        factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));
        factory->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&factory3));

        // Classes are listed only through the second factory interface, so a factory without it
        // gives no classes.
        for (int32 i = 0; factory2 != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo2 info;

            if (factory2->getClassInfo2 (i, &info) != kResultOk)
                continue;

            Registration::ClassInfo entryInfo;
            entryInfo.category = fromChars (info.category, PClassInfo::kCategorySize);
            entryInfo.name = fromChars (info.name, PClassInfo::kNameSize);
            entryInfo.subCategories = fromChars (info.subCategories, PClassInfo2::kSubCategoriesSize);
            entryInfo.vendor = fromChars (info.vendor, PClassInfo2::kVendorSize);
            entryInfo.version = fromChars (info.version, PClassInfo2::kVersionSize);
            entryInfo.sdkVersion = fromChars (info.sdkVersion, PClassInfo2::kVersionSize);
            entryInfo.manyInstances = info.cardinality == PClassInfo::kManyInstances;
            // The class ID as hex, one pair of digits per byte of the TUID, without separators.
            entryInfo.classId = juce::String::toHexString (info.cid, sizeof (TUID), 0);

            // A host that supports Unicode reads the wide form; both must agree.
            if (factory3 != nullptr)
            {
                PClassInfoW wide;

                // A Unicode name that differs from the 8-bit one is marked in the name instead of
                // being reported separately.
                if (factory3->getClassInfoUnicode (i, &wide) == kResultOk
                    && fromWideChars (wide.name, PClassInfo::kNameSize) != entryInfo.name)
                    entryInfo.name << " (Unicode name differs)";
            }

            registration.classes.push_back (entryInfo);
        }

        if (factory3 != nullptr) factory3->release();
        if (factory2 != nullptr) factory2->release();
        factory->release();
    }

    // ModuleExit runs only after every factory reference has been released.
    if (exit != nullptr)
        exit();

    return registration;
}

juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // Fills descriptions with every plug-in type the VST3 format finds in the bundle; it stays
    // empty when there is none.
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                 int blockSize, juce::String& error)
{
    const auto descriptions = scan (bundle);

    if (descriptions.isEmpty())
    {
        error = "No VST3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    // Only the first description is instantiated; on failure the framework fills error.
    return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

std::vector<LayoutCheck> typicalLayouts()
{
    using Set = juce::AudioChannelSet;

    // Each check has exactly one input bus and one output bus.
    auto make = [] (const juce::String& name, const Set& in, const Set& out)
    {
        LayoutCheck check { name, {} };
        check.layout.inputBuses.add (in);
        check.layout.outputBuses.add (out);
        return check;
    };

    return {
        make ("mono in, mono out", Set::mono(), Set::mono()),
        make ("stereo in, stereo out", Set::stereo(), Set::stereo()),
        make ("stereo in, mono out", Set::stereo(), Set::mono()),
        make ("mono in, stereo out", Set::mono(), Set::stereo()),
        make ("5.1 in, 5.1 out", Set::create5point1(), Set::create5point1()),
    };
}

void render (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
             PlayHead& playHead, int blockSize)
{
    plugin.setPlayHead (&playHead);
    juce::MidiBuffer midi;
    const auto sampleRate = plugin.getSampleRate();

    // Splits the buffer into blocks of blockSize, so blockSize must be above zero; 1000 samples at
    // 256 run as 256, 256, 256 and 232.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // This buffer points into the caller's channels at offset start, so the plug-in processes
        // them in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        // MIDI is cleared before each block, so whatever the plug-in emits is discarded.
        midi.clear();
        plugin.processBlock (block, midi);
        // Advancing after each block lets the next block see a position that many samples later.
        playHead.advance (length, sampleRate);
    }

    // Detached so the plug-in keeps no pointer to the caller's play head.
    plugin.setPlayHead (nullptr);
}

namespace
{
    const char* const componentStateTag = "IComponent";
}

juce::MemoryBlock getPluginChunk (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    juce::MemoryBlock component;

    // The host state is JUCE binary XML whose IComponent child holds the component state in
    // base64; without it the chunk stays empty.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* state = xml->getChildByName (componentStateTag))
            component.fromBase64Encoding (state->getAllSubText());

    // The framework's wrapper appends data of its own after the chunk.
    if (component.getSize() > 8)
    {
        // Bytes 4 to 7 are read as a little-endian length L, and L + 9 bytes are kept, capped at
        // the size: L = 100 keeps 109 bytes of a 140-byte state.
        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
        const auto chunkSize = juce::jmin (component.getSize(), static_cast<size_t> (length) + 9);
        return juce::MemoryBlock (component.getData(), chunkSize);
    }

    // A component state of 8 bytes or fewer is returned as it is.
    return component;
}

void setPluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    juce::XmlElement hostState ("VST3PluginState");
    // Builds the same wrapper that getPluginChunk unpacks, with the chunk base64-encoded under the
    // IComponent child.
    hostState.createNewChildElement (componentStateTag)->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (hostState, data);
    plugin.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
}

std::unique_ptr<juce::XmlElement> chunkToXml (const juce::MemoryBlock& chunk)
{
    // Returns null when the chunk is not in the framework's binary XML form.
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

juce::MemoryBlock xmlToChunk (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

juce::AudioBuffer<float> makeTone (int numChannels, int numSamples, double sampleRate, double frequency, float gain)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Every channel gets the same sample; at 1000 Hz and 48000 Hz, sample 12 is sin(2π * 12 /
        // 48) = 1, so it equals gain.
        const auto value = gain * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}
} // namespace HostHarness
