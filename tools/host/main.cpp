// SPDX-License-Identifier: GPL-3.0-or-later
// velarin-host: loads a VST3 bundle as a DAW does and prints what a host sees.
//
//     velarin-host [path/to/Velarin.vst3]
//
// Without an argument it loads ~/.vst3/Velarin.vst3. Exits non-zero when the
// bundle does not load or a check fails.

#include "PluginHost.h"

#include "model/Arrangement.h"

#include <iostream>

namespace
{
// Both loads and the pass-through check use these values; one second at 48000 Hz is 93.75 blocks
// of 512, so the test tone does not end on a block boundary.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// std::endl flushes each line, so everything printed so far is visible even when main returns
// early with 1.
void print (const juce::String& line)
{
    std::cout << line << std::endl;
}

// Fails only when the factory cannot be read; an empty class list prints the factory lines and
// still returns true.
bool printRegistration (const juce::File& bundle)
{
    const auto registration = HostHarness::readRegistration (bundle);

    if (! registration.loaded)
    {
        print ("Factory:        could not be read");
        return false;
    }

    print ("Factory vendor: " + registration.factoryVendor);
    print ("Factory url:    " + registration.factoryUrl + "  e-mail: " + registration.factoryEmail);
    print (juce::String ("Factory flags:  ") + (registration.unicodeStrings ? "Unicode strings" : "none"));

    for (const auto& info : registration.classes)
    {
        print ("Class:          " + info.category + " \"" + info.name + "\"");
        print ("  subcategory   " + info.subCategories + ", vendor " + info.vendor + ", version " + info.version
               + ", SDK " + info.sdkVersion + ", " + (info.manyInstances ? "many instances" : "single instance"));
    }

    return true;
}

// What the plug-in holds, read from its saved state as a host would keep it.
bool printArrangement (juce::AudioPluginInstance& plugin)
{
    // Either step can come back empty: a chunk that chunkToXml does not recognise gives nullptr,
    // and XML without a Global child also gives nullptr, so both end in the same message.
    const auto xml = HostHarness::chunkToXml (HostHarness::getPluginChunk (plugin));
    const auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;

    if (global == nullptr)
    {
        print ("Arrangement:    no saved state found");
        return false;
    }

    // The song starts as the empty PopRockDisco arrangement and is handed the Global element's key
    // attribute; any non-zero result from decrypt counts as a failed decode, and nothing from the
    // song is printed.
    auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    if (song.decrypt (EncryptedArrangement (global->getStringAttribute ("key"))) != 0)
    {
        print ("Arrangement:    the saved key does not decode");
        return false;
    }

    // The block type names are joined with no separator, one per block in row order, indexed by
    // each block's type.
    juce::String blocks;

    for (const auto& block : song.blocks)
        blocks << Block::internalTypeNames[block.type];

    print ("Arrangement:    \"" + song.name + "\", " + genreNames[song.genre] + ", "
           + juce::String (static_cast<int> (song.blocks.size())) + " blocks " + blocks + ", "
           + juce::String (song.totalBars()) + " bars");
    return true;
}

// Passes only when the plug-in leaves the tone bit-exact. A difference of any size fails, however
// small.
bool checkPassThrough (juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    const auto input = HostHarness::makeTone (2, static_cast<int> (sampleRate), sampleRate);
    // The copy is rendered in place, so input stays untouched as the reference.
    auto output = input;

    HostHarness::PlayHead playHead;
    // Playing makes advance move the position on, at the default 120 BPM that the printed line
    // states.
    playHead.playing = true;
    HostHarness::render (plugin, output, playHead, blockSize);
    // Rendering happens between prepareToPlay and releaseResources; the comparison needs only the
    // buffers, so it runs after release.
    plugin.releaseResources();

    float largestDifference = 0.0f;

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            largestDifference = juce::jmax (largestDifference, std::abs (input.getSample (channel, i) - output.getSample (channel, i)));

    print ("Pass-through:   1 s of 440 Hz stereo at 120 BPM, largest difference " + juce::String (largestDifference)
           + (largestDifference == 0.0f ? " (bit-exact)" : ""));
    return largestDifference == 0.0f;
}

// Compares bytes, not meaning: a second instance that restores the same settings but serialises
// them differently still fails.
bool checkStateRoundTrip (juce::AudioPluginInstance& plugin, const juce::File& bundle)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    juce::String error;
    // The second instance gets the same rate and block size and lives only until this function
    // returns.
    auto second = HostHarness::load (bundle, sampleRate, blockSize, error);

    if (second == nullptr)
    {
        print ("State:          second instance failed: " + error);
        return false;
    }

    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock restored;
    second->getStateInformation (restored);

    const auto same = saved == restored;
    print ("State:          " + juce::String (saved.getSize()) + " bytes saved, restored into a second instance, "
           + (same ? "saved again identically" : "saved again differently"));
    return same;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument is resolved against the working directory; with no argument,
    // Velarin.vst3 in the per-user VST3 folder is used.
    const auto bundle = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : HostHarness::userVst3Folder().getChildFile ("Velarin.vst3");

    print ("Bundle:         " + bundle.getFullPathName());

    // A VST3 bundle is a folder, so a missing path or a plain file stops here with exit code 1.
    if (! bundle.isDirectory())
    {
        print ("No bundle there.");
        return 1;
    }

    // A registration failure does not stop the run; it is kept and folded into the result later.
    const bool registrationOk = printRegistration (bundle);

    // Scan results are only printed; a scan that finds nothing fails no check.
    const auto descriptions = HostHarness::scan (bundle);

    for (const auto* description : descriptions)
        print ("Scanned:        " + description->name + " by " + description->manufacturerName + ", version "
               + description->version + ", category " + description->category + ", "
               + juce::String (description->numInputChannels) + " in / "
               + juce::String (description->numOutputChannels) + " out");

    juce::String error;
    auto plugin = HostHarness::load (bundle, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        print ("Load failed:    " + error);
        return 1;
    }

    const auto programs = plugin->getNumPrograms() == 0 ? juce::String ("no program list")
                                                        : juce::String (plugin->getNumPrograms()) + " program(s), first \""
                                                              + plugin->getProgramName (0) + "\"";

    print ("Loaded:         " + plugin->getName() + ", " + programs + ", tail " + juce::String (plugin->getTailLengthSeconds()) + " s, "
           + (plugin->acceptsMidi() ? "accepts" : "no") + " MIDI in, " + (plugin->producesMidi() ? "produces" : "no")
           + " MIDI out, editor " + (plugin->hasEditor() ? "yes" : "no"));

    // Each check is called before the && so that it always runs and prints, even after an earlier
    // failure; putting ok first would skip it.
    bool ok = printArrangement (*plugin) && registrationOk;

    // Layout answers are reported only and never affect the exit code.
    for (const auto& check : HostHarness::typicalLayouts())
        print ("Layout:         " + check.name.paddedRight (' ', 24)
               + (plugin->checkBusesLayoutSupported (check.layout) ? "accepted" : "refused"));

    ok = checkPassThrough (*plugin) && ok;
    ok = checkStateRoundTrip (*plugin, bundle) && ok;

    // The instance is destroyed before the framework initialiser at the top of main goes out of
    // scope.
    plugin.reset();
    print (ok ? "All checks passed." : "Some checks FAILED.");
    return ok ? 0 : 1;
}
