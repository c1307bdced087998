#pragma once

#include "state/State.h"

#include <gtest/gtest.h>

/** A fresh instance State in a process that has never saved anything: the
    program's folder is removed before and after each test. */
class StateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Cache::getDirectory().deleteRecursively();
        state = std::make_unique<State>();
    }

    void TearDown() override
    {
        state.reset();
        Cache::getDirectory().deleteRecursively();
    }

    juce::Colour slot (int index) const { return state->local.theme.getColour (index); }
    void setScale (double s) { state->global->settings.set (state->global->scale, s); }

    std::unique_ptr<State> state;
};
