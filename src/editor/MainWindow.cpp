#include "editor/MainWindow.h"

#include "services/Callbacks.h"

namespace Components
{
MainWindow::MainWindow (State& stateToUse, DawInfo& info)
    : VLComponent (stateToUse),
      positionMarker (info)
{
    addAndMakeVisible (positionMarker);
    setupCallbacks();
    receiveUpdate();
}

void MainWindow::setupCallbacks()
{
    state.global->callbacks.add (Callbacks::Global::arrangement, &callbackScope, [this] { receiveUpdate(); });
}

void MainWindow::receiveUpdate()
{
    positionMarker.totalBars = state.global->current.totalBars();
    positionMarker.toFront (false);
    resized();
}

void MainWindow::resized()
{
    positionMarker.setBounds (getLocalBounds());
}
} // namespace Components
