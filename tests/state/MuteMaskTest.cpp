// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/MuteMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (MuteMask, EdgesKeepTheirDistanceFromTheNearerEndOfTheFrame)
{
    struct Case { MuteMask mask; double newLength; double begin, end; };

    const Case cases[] = {
        { { false, 2, 14, 16 }, 8, 2, 6 },      // second-half edge keeps its distance from the end
        { { false, 2, 14, 16 }, 32, 2, 30 },
        { { false, 8, 16, 16 }, 4, 2, 4 },      // the exact middle maps to the middle
        { { false, 7, 16, 16 }, 4, 7, 4 },      // a first-half edge is not limited to the new length
        { { false, -3, 20, 16 }, 8, 0, 8 },     // stored edges outside the frame are limited to it
        { { false, 0, 1, 1 }, 40, 0, 40 },      // the default big mask covers a whole song
        { { false, 0, 1, 1 }, 16, 0, 16 },
    };

    for (const auto& c : cases)
    {
        const auto rescaled = c.mask.rescaled (c.newLength);
        EXPECT_DOUBLE_EQ (rescaled.begin, c.begin) << c.mask.begin << " on " << c.newLength;
        EXPECT_DOUBLE_EQ (rescaled.end, c.end) << c.mask.end << " on " << c.newLength;
        EXPECT_DOUBLE_EQ (rescaled.length, c.newLength);
        EXPECT_EQ (rescaled.muted, c.mask.muted);
    }
}

TEST (MuteMask, TreeRoundTripAndRepair)
{
    const MuteMask mask { true, 1.5, 6.25, 8 };
    const auto tree = mask.toTree ("MuteMask3");

    EXPECT_EQ (tree.getType().toString(), "MuteMask3");
    EXPECT_EQ (tree.getPropertyName (0).toString(), "muted");
    EXPECT_EQ (tree.getPropertyName (3).toString(), "length");
    EXPECT_EQ (MuteMask::fromTree (tree), mask);

    EXPECT_EQ (MuteMask::fromTree (juce::ValueTree ("MuteMask0")), (MuteMask { false, 0, 0, 0 }));

    juce::ValueTree corrupt ("MuteMask0");
    corrupt.setProperty ("begin", std::numeric_limits<double>::quiet_NaN(), nullptr);
    corrupt.setProperty ("end", std::numeric_limits<double>::infinity(), nullptr);
    corrupt.setProperty ("length", -4.0, nullptr);
    const auto repaired = MuteMask::fromTree (corrupt);

    EXPECT_TRUE (std::isfinite (repaired.begin) && std::isfinite (repaired.end));
    EXPECT_GE (repaired.length, 0.0);
}
