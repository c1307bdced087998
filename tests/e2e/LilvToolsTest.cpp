// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 module as the reference LV2 tools see it: lilv's lv2info reads its
// description, and lv2apply (a host that connects audio ports only and offers
// no features at all) runs it over a file. And the framework's manifest
// writer, which describes the module after every build, leaves the builder's
// home folder alone.

#include "ArdourTools.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
const juce::String uri = "https://vornhide.example/plugins/velarin";

class LilvTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* program : { VELARIN_LV2INFO, VELARIN_LV2APPLY })
            ASSERT_TRUE (juce::File::isAbsolutePath (program) && juce::File (program).existsAsFile())
                << program << ": lilv's tools are not installed (Debian package \"lilv-utils\")";
    }

    /** Runs a lilv tool with the built bundle alone on its LV2 path. */
    static ArdourTools::Result run (const juce::StringArray& tool)
    {
        const auto folder = juce::File (VELARIN_LV2_BUNDLE).getParentDirectory();
        return runWith ("LV2_PATH=" + folder.getFullPathName(), tool);
    }

    static ArdourTools::Result runWith (const juce::String& environment, const juce::StringArray& program)
    {
        juce::StringArray arguments { "env", environment };
        arguments.addArray (program);
        return ArdourTools::run (arguments);
    }
};
} // namespace

TEST_F (LilvTools, Lv2infoSeesThePluginItsEditorAndItsState)
{
    const auto info = run ({ VELARIN_LV2INFO, uri });
    ASSERT_TRUE (info.ok) << info.output;

    for (const auto* expected : { "Name:              Velarin",
                                  "Class:             Plugin",
                                  "Author Email:      mailto:support@vornhide.example",
                                  "http://lv2plug.in/ns/extensions/ui#X11UI",
                                  "http://lv2plug.in/ns/ext/state#interface",
                                  "Symbol:      audio_in_2",
                                  "Symbol:      audio_out_2" })
        EXPECT_TRUE (info.output.contains (expected)) << expected << " missing in:\n" << info.output;

    // The module starts without them (a host that offers none is given its own).
    EXPECT_FALSE (info.output.contains ("Required Features")) << info.output;
}

TEST_F (LilvTools, OfTwoInstalledCopiesTheNewerIsLoaded)
{
    // Hosts load the newest copy of a plug-in wherever it lies on the path:
    // here a copy that says it is older comes first.
    const auto built = juce::File (VELARIN_LV2_BUNDLE);
    const auto older = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("older/Velarin.lv2");
    ASSERT_TRUE (older.getParentDirectory().deleteRecursively() && built.copyDirectoryTo (older));

    for (const auto* name : { "manifest.ttl", "dsp.ttl" })
    {
        const auto file = older.getChildFile (name);
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        for (auto& line : lines)
        {
            if (line.startsWith ("\tlv2:minorVersion "))
                line = "\tlv2:minorVersion 124 ;";
            else if (line.startsWith ("\tlv2:microVersion "))
                line = "\tlv2:microVersion 0 ;";
        }

        ASSERT_TRUE (file.replaceWithText (lines.joinIntoString ("\n")));
    }

    const auto info = runWith ("LV2_PATH=" + older.getParentDirectory().getFullPathName() + ":"
                                   + built.getParentDirectory().getFullPathName(),
                               { VELARIN_LV2INFO, uri });
    ASSERT_TRUE (info.ok) << info.output;
    EXPECT_TRUE (info.output.contains ("New version 126.0 found")) << info.output;
    EXPECT_TRUE (info.output.contains ("Bundle:            file://" + built.getFullPathName() + "/")) << info.output;
}

TEST_F (LilvTools, Lv2applyRunsAFileThroughIt)
{
    // Without a transport the track stays open: the file comes out as it went in.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("lilv-tools");
    ASSERT_TRUE (folder.createDirectory());
    const auto input = folder.getChildFile ("in.wav");
    const auto output = folder.getChildFile ("out.wav");
    output.deleteFile();

    constexpr int numSamples = 48000;
    juce::AudioBuffer<float> tone (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        tone.setSample (0, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
        tone.setSample (1, i, 0.25f * std::sin (0.07f * static_cast<float> (i)));
    }

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (input), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, numSamples));
    }

    const auto applied = run ({ VELARIN_LV2APPLY, "-i", input.getFullPathName(), "-o", output.getFullPathName(), uri });
    ASSERT_TRUE (applied.ok) << applied.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (output), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, numSamples);

    juce::AudioBuffer<float> result (2, numSamples);
    ASSERT_TRUE (reader->read (&result, 0, numSamples, 0, true, true));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (result.getSample (channel, i), tone.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

TEST_F (LilvTools, TheManifestWriterLeavesTheHomeFolderAlone)
{
    // It makes an instance, and an instance keeps the user's settings and
    // arrangements below HOME: a build must not write the builder's.
    const auto work = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("manifest");
    const auto bundle = work.getChildFile ("Velarin.lv2");
    const auto builderHome = work.getChildFile ("builder");
    ASSERT_TRUE (work.deleteRecursively() && builderHome.createDirectory());
    ASSERT_TRUE (juce::File (VELARIN_LV2_BUNDLE).copyDirectoryTo (bundle));
    bundle.getChildFile ("dsp.ttl").deleteFile();

    const auto written = runWith ("HOME=" + builderHome.getFullPathName(),
                                  { VELARIN_LV2_MANIFEST_WRITER, bundle.getChildFile ("libVelarin.so").getFullPathName() });
    ASSERT_TRUE (written.ok) << written.output;
    EXPECT_TRUE (bundle.getChildFile ("dsp.ttl").loadFileAsString().contains (uri));

    const auto left = builderHome.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    EXPECT_EQ (builderHome.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
        << "first: " << (left.isEmpty() ? juce::String() : left.getFirst().getFullPathName());
}
