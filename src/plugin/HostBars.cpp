#include "plugin/HostBars.h"

#include <cmath>

namespace
{
// Hosts work out bar starts from their own time units, some rounded to
// ticks (Ardour's are 1/1920 of a quarter note): positions this close are the
// same place. The shortest bar a meter makes is a sixty-fourth note long.
constexpr double sameQuarterNote = 1.0e-3;

// Bars beyond this many from the timeline's start are nonsense, and would not
// convert to a bar number safely.
constexpr double maxBars = 1.0e12;

bool isUsable (const juce::Optional<double>& value) noexcept
{
    return value.hasValue() && std::isfinite (*value) && std::abs (*value) < maxBars;
}
} // namespace

std::int64_t HostBars::numberOf (double start, double length) const noexcept
{
    if (known.has_value())
    {
        if (std::abs (start - known->start) < sameQuarterNote)
            return known->number;

        // Played on into the next bar, whatever its meter.
        if (std::abs (start - (known->start + known->length)) < sameQuarterNote)
            return known->number + 1;

        // Moved on the grid of the bar known, in the same meter.
        if (std::abs (length - known->length) < sameQuarterNote)
        {
            const auto steps = (start - known->start) / length;
            const auto whole = std::round (steps);

            if (std::abs (steps - whole) * length < sameQuarterNote)
                return known->number + static_cast<std::int64_t> (whole);
        }
    }

    return static_cast<std::int64_t> (std::round (start / length));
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
    const auto barStart = report.getPpqPositionOfLastBarStart();

    if (const auto number = report.getBarCount(); number.hasValue() && std::abs (static_cast<double> (*number)) < maxBars)
    {
        // The bar's number as the host counts it; its start where the host
        // says, or where the LV2 module's quarter notes put it.
        const auto start = isUsable (barStart) ? *barStart : static_cast<double> (*number) * length;
        known = Bar { *number, start, length };

        // A host whose quarter notes count otherwise still names the bar.
        const auto inBar = juce::jlimit (0.0, 1.0 - sameQuarterNote / length, (*quarterNotes - start) / length);
        return Position { static_cast<double> (*number) + inBar, *meter };
    }
    else if (isUsable (barStart))
    {
        known = Bar { numberOf (*barStart, length), *barStart, length };
    }
    else if (! known.has_value() || std::abs (length - known->length) >= sameQuarterNote)
    {
        // The meter alone: bars of it from the timeline's start.
        return Position { *quarterNotes / length, *meter };
    }

    // Within the bar known, or on past it in the same meter (the LV2 module's
    // follower between the host's reports).
    const auto inBar = (*quarterNotes - known->start) / known->length;
    return Position { static_cast<double> (known->number) + inBar, *meter };
}
