// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/HostBars.h"

#include <cmath>
#include <utility>

namespace
{
// Hosts work out positions from their own time units, some rounded to ticks
// (Ardour's are 1/1920 of a quarter note): positions this close are the same
// place. The shortest bar a meter makes is a sixty-fourth note long.
constexpr double sameQuarterNote = 1.0e-3;

// Bars beyond this many from the timeline's start are nonsense, and would not
// convert to a bar number safely.
constexpr double maxBars = 1.0e12;

bool isUsable (const juce::Optional<double>& value) noexcept
{
    return value.hasValue() && std::isfinite (*value) && std::abs (*value) < maxBars;
}
} // namespace

HostBars::Bar HostBars::estimate (double quarterNotes, double length) noexcept
{
    const auto number = std::floor (quarterNotes / length + sameQuarterNote / length);
    return { static_cast<std::int64_t> (number), number * length, length };
}

std::optional<HostBars::Position> HostBars::follow (const PositionInfo& report) noexcept
{
    const auto signature = report.getTimeSignature();
    const auto quarterNotes = report.getPpqPosition();

    if (! signature.hasValue() || ! isUsable (quarterNotes))
        return std::nullopt;

    const auto meter = Meter::of (signature->numerator, signature->denominator);

    if (! meter.has_value())
        return std::nullopt;

    const auto length = meter->quarterNotesPerBar();
    const auto now = *quarterNotes;
    const auto previous = std::exchange (lastQuarterNotes, now);

    if (const auto number = report.getBarCount(); number.hasValue() && std::abs (static_cast<double> (*number)) < maxBars)
    {
        // The bar's number as the host counts it, starting where the LV2
        // module's quarter notes put it; a host whose quarter notes count
        // otherwise still names the bar, so the position stays in it.
        known = Bar { *number, static_cast<double> (*number) * length, length };
        const auto inBar = juce::jlimit (0.0, 1.0 - sameQuarterNote / length, (now - known->start) / length);
        return Position { static_cast<double> (*number) + inBar, *meter };
    }

    if (! known.has_value())
    {
        known = estimate (now, length);
    }
    else if (std::abs (length - known->length) >= sameQuarterNote)
    {
        // A new meter. Played on into it, it starts at the bar line last
        // crossed; jumped to, nothing tells where it started.
        const auto playedOn = now >= previous - sameQuarterNote && now - previous <= known->length + sameQuarterNote;

        if (playedOn && now >= known->start - sameQuarterNote)
        {
            const auto crossed = std::floor ((now - known->start) / known->length + sameQuarterNote / known->length);
            known = Bar { known->number + static_cast<std::int64_t> (crossed), known->start + crossed * known->length, length };
        }
        else
        {
            known = estimate (now, length);
        }
    }

    // On the grid of the bar known, in its meter: within it, past it or before it.
    return Position { static_cast<double> (known->number) + (now - known->start) / known->length, *meter };
}
