// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A time signature: how long a bar of the song is when its bars follow the
    host's meter. Four quarter notes (4/4) otherwise, and wherever the host
    tells no meter or one that makes no sense. */
struct Meter
{
    int numerator = 4;
    int denominator = 4;

    /** The bar's length in quarter notes: 3 for 3/4, 3 for 6/8, 6 for 12/8. */
    double quarterNotesPerBar() const noexcept { return numerator * 4.0 / denominator; }

    /** A numerator of 1 to 64 over a denominator that is a power of two from 1 to 64. */
    bool isValid() const noexcept
    {
        return numerator >= 1 && numerator <= maxNumber && denominator >= 1 && denominator <= maxNumber
            && juce::isPowerOfTwo (denominator);
    }

    /** The meter, or nothing where it is not valid. */
    static std::optional<Meter> of (int numerator, int denominator) noexcept
    {
        const Meter meter { numerator, denominator };
        return meter.isValid() ? std::optional<Meter> (meter) : std::nullopt;
    }

    /** "3/4" and the like, spaces allowed around the numbers; nothing for anything else. */
    static std::optional<Meter> fromText (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text, "/", {});

        if (parts.size() != 2)
            return std::nullopt;

        const auto isNumber = [] (const juce::String& part)
        {
            const auto trimmed = part.trim();
            return trimmed.isNotEmpty() && trimmed.length() <= 2 && trimmed.containsOnly ("0123456789");
        };

        if (! isNumber (parts[0]) || ! isNumber (parts[1]))
            return std::nullopt;

        return of (parts[0].trim().getIntValue(), parts[1].trim().getIntValue());
    }

    juce::String toText() const { return juce::String (numerator) + "/" + juce::String (denominator); }

    bool operator== (const Meter& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }

    bool operator!= (const Meter& other) const noexcept { return ! operator== (other); }

    static constexpr int maxNumber = 64;
};

/** How fast the song's bars go by: a tempo in quarter notes a minute, and the
    meter that says how many quarter notes a bar holds. A bare tempo is one of
    bars of four quarter notes. */
struct Tempo
{
    Tempo (double quarterNotesPerMinute, Meter barMeter = {}) noexcept // NOLINT: a bare tempo is one in 4/4
        : bpm (quarterNotesPerMinute), meter (barMeter)
    {
    }

    double bpm;
    Meter meter;

    bool operator== (const Tempo& other) const noexcept { return bpm == other.bpm && meter == other.meter; }
    bool operator!= (const Tempo& other) const noexcept { return ! operator== (other); }
};
