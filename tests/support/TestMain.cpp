#include "support/PrivateHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
