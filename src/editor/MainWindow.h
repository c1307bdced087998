#pragma once

#include "editor/PositionMarker.h"
#include "editor/VLComponent.h"
#include "plugin/DawInfo.h"

namespace Components
{
/** The centre of the editor, between the side bars and below the top bar,
    where the song is shown: the position marker runs over it, and it
    re-reads the arrangement after every change. */
class MainWindow : public VLComponent
{
public:
    MainWindow (State& state, DawInfo& dawInfo);

    void resized() override;
    void setupCallbacks() override;

    /** Re-reads the arrangement: after every change of it. */
    void receiveUpdate();

    PositionMarker positionMarker;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Components
