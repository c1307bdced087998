// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in as a host sees it: the built VST3 bundle, loaded through the
// framework's VST3 hosting, driven with a play head of our own.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::File bundle()
{
    return juce::File (VELARIN_TEST_BUNDLE);
}

// EXPECT rather than ASSERT, so a failed load is reported with the host's error text and still
// returns null, which each caller then stops on with its own ASSERT.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::String error;
    auto plugin = HostHarness::load (bundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Compares raw bytes with memcmp, which is stricter than float equality: a sign flip on zero or
// any change in the last bit fails. Its ASSERTs return only from this helper, so a mismatch ends
// the comparison but not the calling test.
void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        ASSERT_EQ (0, std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                   sizeof (float) * static_cast<size_t> (a.getNumSamples())))
            << "channel " << channel;
}
} // namespace

TEST (HostedPlugin, RegistersAsSpecifiedInItsFactory)
{
    // Reads what the bundle's factory declares, without creating an instance.
    const auto registration = HostHarness::readRegistration (bundle());
    ASSERT_TRUE (registration.loaded);

    EXPECT_EQ (registration.factoryVendor, "Vornhide");
    EXPECT_TRUE (registration.unicodeStrings);

    const HostHarness::Registration::ClassInfo* processor = nullptr;

    // Keeps the last class of that category; the ASSERT below only checks that at least one was
    // found.
    for (const auto& info : registration.classes)
        if (info.category == "Audio Module Class")
            processor = &info;

    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->name, "Velarin");
    EXPECT_EQ (processor->subCategories, "Fx");
    EXPECT_EQ (processor->vendor, "Vornhide");
    EXPECT_EQ (processor->version, "126");
    EXPECT_EQ (processor->sdkVersion, "VST 3.7.12");
    EXPECT_TRUE (processor->manyInstances);
}

TEST (HostedPlugin, ClassIdentifiersNeverChange)
{
    // Host projects refer to these: changing them orphans every saved session.
    std::set<juce::String> ids;

    // Each entry joins category and class id, so a changed id, a moved category or an extra class
    // all make the set differ.
    for (const auto& info : HostHarness::readRegistration (bundle()).classes)
        ids.insert (info.category + " " + info.classId);

    EXPECT_EQ (ids, (std::set<juce::String> { "Audio Module Class abcdef019182faeb56726e68566c726e",
                                              "Component Controller Class abcdef011234abcd56726e68566c726e" }));
}

TEST (HostedPlugin, ScanFindsOneEffect)
{
    const auto descriptions = HostHarness::scan (bundle());
    ASSERT_EQ (descriptions.size(), 1);

    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Velarin");
    EXPECT_EQ (description.manufacturerName, "Vornhide");
    EXPECT_EQ (description.version, "126");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedPlugin, NegotiatesMatchingMonoAndStereoOnly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Velarin");
    EXPECT_TRUE (plugin->hasEditor()); // the bundle's processors carry the editor's factory

    // A host never meets a program without a name.
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_TRUE (plugin->getProgramName (i).isNotEmpty()) << i;

    // Exactly two layouts may be accepted; every other typical layout, mismatched mono and stereo
    // included, must be refused.
    for (const auto& check : HostHarness::typicalLayouts())
    {
        const auto expected = check.name == "mono in, mono out" || check.name == "stereo in, stereo out";
        EXPECT_EQ (plugin->checkBusesLayoutSupported (check.layout), expected) << check.name;
    }
}

TEST (HostedPlugin, PassesAudioBitExact)
{
    // A fresh instance per channel count, so the stereo layout set in the first pass cannot carry
    // into the mono one.
    for (int channels : { 2, 1 })
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        const auto set = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        plugin->prepareToPlay (sampleRate, blockSize);

        // 3 * 512 + 77 = 1613 samples, a length that is not a multiple of blockSize.
        const auto input = HostHarness::makeTone (channels, 3 * blockSize + 77, sampleRate);
        auto output = input;
        HostHarness::PlayHead playHead;
        playHead.playing = true;
        HostHarness::render (*plugin, output, playHead, blockSize);
        // Released before comparing, so the teardown path runs on every pass even when the output
        // later differs.
        plugin->releaseResources();

        SCOPED_TRACE (channels);
        expectIdentical (input, output);
    }
}

TEST (HostedPlugin, SeveralInstancesLiveInOneProcess)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (int i = 0; i < 4; ++i)
    {
        instances.push_back (loadPlugin());
        ASSERT_NE (instances.back(), nullptr);
        instances.back()->prepareToPlay (sampleRate, blockSize);
    }

    const auto input = HostHarness::makeTone (2, blockSize, sampleRate);
    HostHarness::PlayHead playHead;
    playHead.playing = true;

    // The instances take turns, each on its own copy of the same input and play head, so any state
    // they shared would show up as output differing from the input.
    for (int round = 0; round < 3; ++round)
    {
        for (auto& instance : instances)
        {
            auto buffer = input;
            HostHarness::render (*instance, buffer, playHead, blockSize);
            expectIdentical (input, buffer);
        }
    }

    // Closing them in another order than they were opened.
    instances.erase (instances.begin() + 1);
    // By now the instance opened second and then the first are gone; a new one is loaded while two
    // of the originals are still alive, before the rest are destroyed.
    instances.erase (instances.begin());
    auto late = loadPlugin();
    ASSERT_NE (late, nullptr);
    instances.clear();
}
