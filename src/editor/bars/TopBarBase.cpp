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
    setUpCaptionButton (button, caption, state);
    addAndMakeVisible (button);
}
} // namespace Components
