# SPDX-License-Identifier: GPL-3.0-or-later
# The framework's VST3 and LV2 wrappers, compiled from a copy with one change:
# the message thread they run on Linux while no host loop drives the
# plug-in's events (always for LV2; for VST3 while no editor is open) sleeps
# until an event arrives, instead of looking for one every millisecond. The
# framework's loop costs a process that loaded the plug-in about a thousand
# wake-ups and one per cent of a core a second while nothing happens.
#
# Included from src/CMakeLists.txt after juce_add_plugin; the wrapper
# libraries' sources are swapped for the copies, which every format target
# compiles in place of the originals.

include(${PROJECT_SOURCE_DIR}/cmake/VelarinFrameworkCopy.cmake)

set(velarin_wrapper_copy "${velarin_framework_copy}/juce_audio_plugin_client")

function(velarin_copy_wrapper_file relative_path)
    velarin_copy_framework_file(juce_audio_plugin_client ${relative_path} ${ARGN})
endfunction()

# The wrappers' includes of the framework's utility headers, from the module path.
set(utility_includes [=[#include "\.\./utility/([A-Za-z_]+\.h)"]=])
set(utility_module_includes [=[#include <juce_audio_plugin_client/utility/\1>]=])

# The message thread's loop. The framework's version looks for an event, and
# without one sleeps for a millisecond. Ours waits in poll() on the event
# loop's descriptors (the message queue's, which every posted message and
# timer callback writes to, and the display's) and on a pipe of its own, which
# stop() writes to: a message cannot be relied on to wake it, since the
# framework refuses posts once its dispatch loop was told to stop, as the
# thread's destructor does. The wait ends after two seconds at the latest.
set(plain_start [=[#if JUCE_LINUX || JUCE_BSD

namespace juce
{]=])
set(waiting_start [=[#if JUCE_LINUX || JUCE_BSD

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace juce
{]=])
set(plain_stop [=[        signalThreadShouldExit();
        stopThread (-1);]=])
set(waking_stop [=[        signalThreadShouldExit();
        wakePipe.signal();
        stopThread (-1);]=])
set(polling_loop [=[            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);]=])
set(waiting_loop [=[            if (! dispatchNextMessageOnSystemQueue (true))
                sleepUntilEvent();]=])
set(plain_members [=[private:
    WaitableEvent threadInitialised;]=])
set(waiting_members [=[private:
    void sleepUntilEvent()
    {
        std::vector<pollfd> fds;

        for (auto fd : LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back ({ fd, POLLIN, 0 });

        fds.push_back ({ wakePipe.readEnd, POLLIN, 0 });

        if (::poll (fds.data(), (nfds_t) fds.size(), 2000) > 0 && (fds.back().revents & POLLIN) != 0)
            wakePipe.drain();
    }

    // Without a pipe (poll() skips a negative descriptor) the wait still ends within its time-out.
    struct WakePipe
    {
        WakePipe()
        {
            int ends[2];

            if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) == 0)
            {
                readEnd = ends[0];
                writeEnd = ends[1];
            }
        }

        ~WakePipe()
        {
            if (readEnd >= 0)
            {
                ::close (readEnd);
                ::close (writeEnd);
            }
        }

        void signal() const
        {
            const char byte = 0;

            if (writeEnd >= 0 && ::write (writeEnd, &byte, 1) < 0)
                return; // full: a wake-up is pending already
        }

        void drain() const
        {
            char bytes[64];

            while (::read (readEnd, bytes, sizeof bytes) > 0)
            {
            }
        }

        int readEnd = -1, writeEnd = -1;
    };

    WakePipe wakePipe;
    WaitableEvent threadInitialised;]=])
velarin_copy_wrapper_file(utility/juce_LinuxMessageThread.h
    plain_start waiting_start plain_stop waking_stop polling_loop waiting_loop plain_members waiting_members)

# The wrappers take the framework's headers from the module path, as the LV2
# one does already, and the message thread's from beside them: only the files
# changed are copied. The event loop's internal header has no include guard:
# the message thread's header includes it now, in place of the VST3 wrapper.
set(module_include "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>")
set(relative_include "#include \"../utility/juce_LinuxMessageThread.h\"")
set(event_loop_include " #include \"juce_events/native/juce_linux_EventLoopInternal.h\"")
set(event_loop_included " // juce_linux_EventLoopInternal.h: included with the message thread's header")

velarin_copy_wrapper_file(juce_audio_plugin_client_VST3.cpp)
velarin_copy_wrapper_file(juce_audio_plugin_client_LV2.cpp)
velarin_copy_wrapper_file(VST3/juce_VST3_Wrapper.cpp
    INCLUDES utility_includes utility_module_includes module_include relative_include event_loop_include event_loop_included)
velarin_copy_wrapper_file(LV2/juce_LV2_Client.cpp module_include relative_include)

foreach(format VST3 LV2)
    if(TARGET juce_audio_plugin_client_${format})
        set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES
            "${velarin_wrapper_copy}/juce_audio_plugin_client_${format}.cpp")
    endif()
endforeach()
