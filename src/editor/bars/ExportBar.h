// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/bars/TopBarBase.h"

#include <functional>

namespace Components
{
/** The page bar of the export page: the user's name or comment (the
    "username" setting, written into every key the program makes), the
    current share key with "Copy", "Save Image" and "Home". Its owner fills
    the key, reacts to the name and decides what "Save Image" and "Home" do. */
class ExportBar : public TopBarBase
{
public:
    ExportBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse);
    ~ExportBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void setupCallbacks() override;

    /** The key, trimmed, on the clipboard. */
    void copyKey();

    /** Keeps the name field to what a key can carry whole: letters, digits and
        spaces, at most maxNameLength, and never so much that the current
        arrangement's key would have to shorten it. */
    class NameFilter : public juce::TextEditor::InputFilter
    {
    public:
        explicit NameFilter (State& stateToUse);
        juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

        /** Whether a key of the current arrangement holds name whole. */
        std::function<bool (const juce::String& name)> fitsInKey;
    };

    static constexpr int maxNameLength = 24;
    static constexpr const char* nameHint = "YOUR NAME OR COMMENT HERE";

    Button homeButton, copyButton, saveImageButton;
    juce::TextEditor keyDisplay, nameField;
    NameFilter nameFilter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBar)
};
} // namespace Components
