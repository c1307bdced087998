#include "editor/PositionMarker.h"

#include <cmath>

namespace Components
{
namespace
{
// Three pixels at every scale, centred on the position.
constexpr float barWidth = 3.0f;
} // namespace

PositionMarker::PositionMarker (DawInfo& info)
    : dawInfo (info)
{
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> PositionMarker::getColumns (double position, int total) const
{
    if (total <= 0)
        return {};

    const auto x = static_cast<float> (getWidth() * (position / total));

    // A pixel more on each side: the bar's anti-aliased edges fall on the columns it touches.
    const auto left = static_cast<int> (std::floor (x - barWidth / 2.0f)) - 1;
    const auto right = static_cast<int> (std::ceil (x + barWidth / 2.0f)) + 1;
    return { left, 0, right - left, getHeight() };
}

void PositionMarker::followPosition()
{
    const auto position = dawInfo.globalInfo->position.load (std::memory_order_relaxed);

    if (position == shownPosition && totalBars == shownTotal)
        return;

    repaint (getColumns (shownPosition, shownTotal));
    shownPosition = position;
    shownTotal = totalBars;
    repaint (getColumns (shownPosition, shownTotal));
}

void PositionMarker::paint (juce::Graphics& g)
{
    if (shownTotal <= 0)
        return;

    const auto x = static_cast<float> (getWidth() * (shownPosition / shownTotal));

    // In plain red: it must stand out from every theme.
    g.setColour (juce::Colours::red);
    g.fillRect (x - barWidth / 2.0f, 0.0f, barWidth, static_cast<float> (getHeight()));
}
} // namespace Components
