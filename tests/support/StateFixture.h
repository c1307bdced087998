// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

#include <gtest/gtest.h>

/** A user who has never run the program: its folder is removed before and
    after each test, so nothing one test saves is seen by the next. */
class FreshUserFolder : public ::testing::Test
{
protected:
    void SetUp() override    { Cache::getDirectory().deleteRecursively(); }
    void TearDown() override { Cache::getDirectory().deleteRecursively(); }
};

/** A fresh instance State for such a user. */
class StateFixture : public FreshUserFolder
{
protected:
    void SetUp() override
    {
        FreshUserFolder::SetUp();
        state = std::make_unique<State>();
    }

    void TearDown() override
    {
        state.reset();
        FreshUserFolder::TearDown();
    }

    juce::Colour slot (int index) const { return state->local.theme.getColour (index); }
    void setScale (double s) { state->global->setSetting (state->global->scale, s); }

    std::unique_ptr<State> state;
};
