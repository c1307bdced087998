// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/VLComponent.h"

#include <functional>

namespace Components
{
/** The import page over the main area: the preview of the arrangement whose
    key the import bar's field holds, or nothing. */
class ImportWindow : public VLComponent
{
public:
    explicit ImportWindow (State& stateToUse);
    ~ImportWindow() override;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void setupCallbacks() override;

    /** Shows picture (an invalid one shows nothing). */
    void setPreview (const juce::Image& picture);
    const juce::Image& getPreview() const noexcept { return preview; }
    juce::Rectangle<int> getArea() const noexcept { return area; }

    std::function<juce::String()> getKey = [] { return juce::String(); };

private:
    juce::Image preview;
    juce::Rectangle<int> area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportWindow)
};
} // namespace Components
