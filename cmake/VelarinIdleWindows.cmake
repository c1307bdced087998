# SPDX-License-Identifier: GPL-3.0-or-later
# Three of the framework's window sources for Linux, compiled from copies
# changed so that windows cost nothing while nothing happens. The framework's
# keep three timers running for as long as a window exists, each waking the
# process whatever the window shows; the two that poll the pointer also ask
# the display where it is, a round trip each time. Together, for an editor at
# rest, about 350 wake-ups and one per cent of a core a second.
#
# - A window's frame timer (at the display's rate, 100 Hz where the display
#   gives none) paints what was asked for and calls the frame listeners. It
#   now runs only while there is something to paint: a frame that finds no
#   listener, no area to paint and no paint pending with the display stops
#   it. A repaint starts it again, as the display's expose events do. Until
#   the window's image is let go (the framework frees it three seconds after
#   the last paint) it looks once a second instead; a frame listener added
#   meanwhile gets frames from the next repaint on.
# - The desktop's pointer watch (10 Hz while any global mouse listener exists:
#   every text field and the tooltip window are one) sends the listeners the
#   moves no window reported. It now stops when the pointer has not moved
#   since it last looked. Every mouse event of a window starts it again, as
#   it did before, and a move it misses has no component to go to.
# - The tooltip window's watch (8 Hz) now stops while the pointer is over no
#   component and no tip shows. The pointer's entering any component starts
#   it again, and so does a tip shown by code.
#
# The module's unity source is copied too, so that it takes the changed files
# from beside it and every other file from the module path.

include(${PROJECT_SOURCE_DIR}/cmake/VelarinFrameworkCopy.cmake)

set(module_relative_includes [=[#include "([a-z]+/[^"]+|juce_gui_basics\.h)"]=])
set(module_path_includes [=[#include <juce_gui_basics/\1>]=])
set(unity_changes "")

foreach(changed native/juce_linux_Windowing.cpp desktop/juce_Desktop.cpp windows/juce_TooltipWindow.cpp)
    string(MAKE_C_IDENTIFIER "${changed}" name)
    set(${name}_from_module "#include <juce_gui_basics/${changed}>")
    set(${name}_from_copy "#include \"${changed}\"")
    list(APPEND unity_changes ${name}_from_module ${name}_from_copy)
endforeach()

velarin_copy_framework_file(juce_gui_basics juce_gui_basics.cpp
    INCLUDES module_relative_includes module_path_includes ${unity_changes})

# The frame timer.
set(repaint_plain [=[    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }]=])
set(repaint_starting_frames [=[    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

        if (! framesRunning)
            updateVBlankTimer();
    }]=])
set(frame_plain [=[        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }]=])
set(frame_stopping [=[        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        // Nothing left to paint and nobody asking for frames: none until the
        // next repaint. Until the window's image is let go, three seconds
        // after its last paint, the timer still looks once a second.
        if (vBlankListeners.isEmpty() && (repainter == nullptr || repainter->isIdle()))
        {
            framesRunning = false;

            if (repainter != nullptr && repainter->holdsImage())
            {
                if (vBlankManager.getTimerInterval() != imageWatchMs)
                    vBlankManager.startTimer (imageWatchMs);
            }
            else
            {
                vBlankManager.stopTimer();
            }
        }
    }]=])
set(frames_start_plain [=[                vBlankManager.startTimerHz (frequencyToUse);
        }]=])
set(frames_start_noted [=[                vBlankManager.startTimerHz (frequencyToUse);

            framesRunning = true;
        }]=])
set(frame_members [=[    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };]=])
set(frame_members_on_demand [=[    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
    bool framesRunning = false;
    static constexpr int imageWatchMs = 1000;]=])
set(repainter_members [=[            lastTimeImageUsed = Time::getApproximateMillisecondCounter();
        }

    private:]=])
set(repainter_members_idle [=[            lastTimeImageUsed = Time::getApproximateMillisecondCounter();
        }

        bool isIdle() const
        {
            return regionsNeedingRepaint.isEmpty()
                && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;
        }

        bool holdsImage() const { return ! image.isNull(); }

    private:]=])
velarin_copy_framework_file(juce_gui_basics native/juce_linux_Windowing.cpp
    repaint_plain repaint_starting_frames frame_plain frame_stopping frames_start_plain frames_start_noted
    frame_members frame_members_on_demand repainter_members repainter_members_idle)

# The desktop's pointer watch.
set(watch_plain [=[    if (lastFakeMouseMove != getMousePositionFloat())
        sendMouseMove();
}]=])
set(watch_stopping [=[    if (lastFakeMouseMove != getMousePositionFloat())
        sendMouseMove();
    else
        stopTimer();
}]=])
velarin_copy_framework_file(juce_gui_basics desktop/juce_Desktop.cpp watch_plain watch_stopping)

# The tooltip window's watch.
set(enter_plain [=[    if (e.eventComponent == this)
        hideTip();
}]=])
set(enter_starting [=[    if (e.eventComponent == this)
        hideTip();

    if (! isTimerRunning() && Desktop::getInstance().getMainMouseSource().canHover())
        startTimer (123);
}]=])
set(shown_plain [=[        manuallyShownTip = shownManually == ShownManually::yes ? tip : String();
        dismissalMouseEventOccurred = false;]=])
set(shown_starting [=[        manuallyShownTip = shownManually == ShownManually::yes ? tip : String();
        dismissalMouseEventOccurred = false;

        if (! isTimerRunning())
            startTimer (123);]=])
set(tick_plain [=[                showTip();
            }
        }
    }
}]=])
set(tick_stopping [=[                showTip();
            }
        }
    }

    if (newComp == nullptr && ! isVisible())
        stopTimer();
}]=])
velarin_copy_framework_file(juce_gui_basics windows/juce_TooltipWindow.cpp
    enter_plain enter_starting shown_plain shown_starting tick_plain tick_stopping)

set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES
    "${velarin_framework_copy}/juce_gui_basics/juce_gui_basics.cpp")
