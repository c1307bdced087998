// SPDX-License-Identifier: GPL-3.0-or-later
// What the program copies must reach other programs: on X11 the clipboard is
// a conversation between the program that copied and the one that pastes.
// Another program (xclip, installed with the test tools) reads it here, and
// writes text this program then pastes.

#include "editor/Clipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace
{
const juce::File xclip ("/usr/bin/xclip");

/** Runs another program while this one keeps its message loop going, as a host does. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess child;

    if (! child.start (command))
        return "<did not start>";

    for (int i = 0; i < 500 && child.isRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return child.readAllProcessOutput();
}

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        if (! xclip.existsAsFile())
            GTEST_SKIP() << "xclip is not installed";
    }
};
} // namespace

TEST_F (ClipboardTest, TextCopiedHereCanBePastedIntoAnotherProgram)
{
    const juce::String text (juce::CharPointer_UTF8 ("Song$Velarin$4fT9x$ \xe2\x80\x94 caf\xc3\xa9"));
    Clipboard::copy (text);

    EXPECT_EQ (run ({ xclip.getFullPathName(), "-o", "-selection", "clipboard" }), text);
    EXPECT_EQ (run ({ xclip.getFullPathName(), "-o", "-selection", "clipboard", "-t", "UTF8_STRING" }), text);
    EXPECT_EQ (run ({ xclip.getFullPathName(), "-o", "-selection", "primary" }), text);
    EXPECT_EQ (Clipboard::paste(), text);

    // The framework's text fields paste through its own clipboard, which asks the owner.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);
}

TEST_F (ClipboardTest, TextCopiedByAnotherProgramIsPastedHere)
{
    Clipboard::copy ("ours");

    // xclip keeps the clipboard in a process of its own until another takes it.
    juce::ChildProcess writer;
    ASSERT_TRUE (writer.start (juce::StringArray { "/bin/sh", "-c", "printf 'from elsewhere' | " + xclip.getFullPathName() + " -selection clipboard -loops 3" }));

    juce::String pasted;

    for (int i = 0; i < 300 && pasted != "from elsewhere"; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        pasted = Clipboard::paste();
    }

    EXPECT_EQ (pasted, "from elsewhere");
    writer.kill();
}
