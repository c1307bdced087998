// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

#include <gtest/gtest.h>

/** A scratch folder under the private HOME for the program's two files, and
    share keys that differ by their name alone. */
class CacheFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getNonexistentChildFile ("velarin-cache", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File storePath() const    { return folder.getChildFile ("Velarin.arrangements"); }
    juce::File settingsPath() const { return folder.getChildFile ("Velarin.settings"); }

    static juce::String key (const juce::String& name)
    {
        return Arrangements::getEmptyArrangement (Genre::Ambient).encryptRAW ("").replace ("Empty", name);
    }

    juce::File folder;
};
