// SPDX-License-Identifier: GPL-3.0-or-later
#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 // The window system's own declarations: the display connection and its functions.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "editor/DisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

void DisplayEvents::dispatchQueued()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    const auto& x11 = *juce::X11Symbols::getInstance();
    int queued = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11.xEventsQueued (display, QueuedAlready);
    }

    // The loop's own handler for the connection: it dispatches all that is queued.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
#endif
}
