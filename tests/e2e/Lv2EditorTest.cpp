// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 editor as a host opens it: through the module's editor entry point,
// in the host's window, finding its processor through the host's instance
// access, while the host runs blocks. A program of its own does it
// (Lv2EditorProbe.cpp), so that no framework of ours shares its process.

#include "ArdourTools.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

TEST (Lv2Editor, OpensInTheHostsWindowWhileBlocksRun)
{
    const auto probe = ArdourTools::run ({ VELARIN_LV2_EDITOR_PROBE, juce::File (VELARIN_LV2_BUNDLE).getFullPathName() });
    ASSERT_TRUE (probe.ok) << probe.output;

    // The editor told the host the size of its window: a new user's, at scale 1.
    EXPECT_TRUE (probe.output.contains ("editor " + juce::String (VelarinAudioProcessorEditor::defaultWidth) + "x"
                                        + juce::String (VelarinAudioProcessorEditor::expandedHeight)))
        << probe.output;
}
