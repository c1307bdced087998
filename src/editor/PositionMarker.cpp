#include "editor/PositionMarker.h"

namespace Components
{
PositionMarker::PositionMarker (DawInfo& info)
    : dawInfo (info)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (60);
}

void PositionMarker::timerCallback()
{
    repaint();
}

void PositionMarker::paint (juce::Graphics& g)
{
    if (totalBars <= 0)
        return;

    const auto position = dawInfo.globalInfo->position.load (std::memory_order_relaxed);
    const auto x = static_cast<float> (getWidth() * (position / totalBars));

    // Three pixels at every scale, in plain red: it must stand out from every theme.
    g.setColour (juce::Colours::red);
    g.fillRect (x - 1.5f, 0.0f, 3.0f, static_cast<float> (getHeight()));
}
} // namespace Components
