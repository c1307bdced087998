// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PositionMarker.h"

#include <cmath>

namespace Components
{
namespace
{
// Three pixels at every scale, centred on the position.
constexpr float barWidth = 3.0f;

// The least move of the bar that is painted. A smaller one would look the
// same; on a long song, whose bar creeps a few pixels a second, following
// every step of the transport would paint the bar in every frame.
constexpr double leastStep = 0.25;
} // namespace

PositionMarker::PositionMarker (DawInfo& info)
    : dawInfo (info)
{
    setInterceptsMouseClicks (false, false);
}

double PositionMarker::xOf (double position) const
{
    return totalBars > 0 ? getWidth() * (position / totalBars) : 0.0;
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

bool PositionMarker::followPosition()
{
    const auto position = dawInfo.globalInfo->position.load (std::memory_order_relaxed);

    if (totalBars == shownTotal && std::abs (xOf (position) - xOf (shownPosition)) < leastStep)
        return false;

    repaint (getColumns (shownPosition, shownTotal));
    shownPosition = position;
    shownTotal = totalBars;
    repaint (getColumns (shownPosition, shownTotal));
    return true;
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
