#include "editor/bars/TopBarBase.h"

namespace Components
{
TopBarBase::TopBarBase (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse)
    : VLComponent (stateToUse),
      confirmationWindow (confirmationWindowToUse),
      dawInfo (dawInfoToUse)
{
}

TopBarBase::~TopBarBase() = default;

void TopBarBase::setupBtn (Button& button, const juce::String& caption)
{
    auto painter = [this, caption] (int slot)
    {
        return [this, caption, slot] (juce::Graphics& g, Button& b)
        {
            paintBtn (g, b, colour (slot), caption, state);
        };
    };

    button.paintNormal = painter (13);
    button.paintHover = painter (14);
    button.paintPressed = painter (15);
    addAndMakeVisible (button);
}
} // namespace Components
