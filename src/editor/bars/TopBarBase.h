#pragma once

#include "editor/Button.h"
#include "editor/VLComponent.h"
#include "editor/bars/ConfirmationWindow.h"
#include "plugin/DawInfo.h"

namespace Components
{
/** The common base of the page bars the top bar shows on its left (home,
    import, export): each knows the editor's dialog and the instance's
    transport, and sets up its captioned buttons the same way. */
class TopBarBase : public VLComponent
{
public:
    TopBarBase (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse);
    ~TopBarBase() override;

    /** Gives button painters for its three looks (theme slots 13, 14 and 15
        under the caption), read from the theme at each paint so that a theme
        change needs no set-up again; then shows it as a child of this bar. */
    void setupBtn (Button& button, const juce::String& caption);

    ConfirmationWindow& confirmationWindow;
    DawInfo& dawInfo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarBase)
};
} // namespace Components
