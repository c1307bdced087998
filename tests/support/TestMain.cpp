// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

int main (int argc, char** argv)
{
    const PrivateHome home;

   #if JUCE_LINUX
    // A plug-in's host, or the framework's own application class, installs an
    // X error handler; a test binary has neither. Without one, any request a
    // bare virtual display without a window manager refuses would end the
    // process, as Xlib's default handler does.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
