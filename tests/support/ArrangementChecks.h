// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"
#include "support/ArrangementSnapshot.h"

#include <gtest/gtest.h>

/** What every arrangement the program holds must satisfy: a known genre, 1 to
    32 blocks of known types, eight known lengths, heights a key can carry. */
inline void expectConforming (const Arrangement& a)
{
    EXPECT_TRUE (isValidGenre (static_cast<int> (a.genre)));
    EXPECT_GE (a.blocks.size(), 1u);
    EXPECT_LE (a.blocks.size(), 32u);
    EXPECT_EQ (a.lengths.size(), 8u);

    for (const auto& block : a.blocks)
    {
        EXPECT_TRUE (isValidType (static_cast<int> (block.type)));
        EXPECT_TRUE (block.height.left >= 0 && block.height.left <= 7) << block.height.left;
        EXPECT_TRUE (block.height.right >= 0 && block.height.right <= 7) << block.height.right;
    }

    for (auto length : a.lengths)
        EXPECT_TRUE (isValidLength (static_cast<int> (length)));
}
