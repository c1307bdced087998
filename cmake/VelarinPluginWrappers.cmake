# The framework's VST3 and LV2 wrappers, compiled from a copy with one change:
# the message thread they run on Linux while no host loop drives the
# plug-in's events (always for LV2; for VST3 while no editor is open) sleeps
# until an event arrives, instead of looking for one every millisecond. The
# framework's loop costs a process that loaded the plug-in about a thousand
# wake-ups and one per cent of a core a second while nothing happens.
#
# Every change is checked against the framework's text: where that text is no
# longer found, the build fails, and the change needs looking at again.
#
# Included from src/CMakeLists.txt after juce_add_plugin; the wrapper
# libraries' sources are swapped for the copies, which every format target
# compiles in place of the originals.

get_target_property(velarin_wrapper_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(velarin_wrapper_original "${velarin_wrapper_modules}/juce_audio_plugin_client")
set(velarin_wrapper_copy "${CMAKE_BINARY_DIR}/framework/juce_audio_plugin_client")

function(velarin_copy_wrapper_file relative_path)
    # MODULE_PATHS first: the file's relative includes of the framework's
    # utility headers take them from the module path instead. Then each
    # replacement: the names of two variables, the framework's text and ours
    # (names, since the texts hold semicolons, which a list would split).
    set(file "${velarin_wrapper_original}/${relative_path}")
    file(READ "${file}" text)
    set(replacements ${ARGN})

    if(replacements MATCHES "^MODULE_PATHS")
        list(POP_FRONT replacements)
        string(REGEX REPLACE "#include \"\\.\\./utility/([A-Za-z_]+\\.h)\""
               "#include <juce_audio_plugin_client/utility/\\1>" text "${text}")
    endif()

    while(replacements)
        list(POP_FRONT replacements from_name to_name)
        set(from "${${from_name}}")
        string(FIND "${text}" "${from}" first)
        string(FIND "${text}" "${from}" last REVERSE)

        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "${file}: expected once:\n${from}")
        endif()

        string(REPLACE "${from}" "${${to_name}}" text "${text}")
    endwhile()

    # Written only when different, so that a reconfigure rebuilds nothing.
    set(copy "${velarin_wrapper_copy}/${relative_path}")
    set(written "")
    if(EXISTS "${copy}")
        file(READ "${copy}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${copy}" "${text}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

# The wrappers take the framework's headers from the module path, as the LV2
# one does already, and the message thread's from beside them: only the files
# changed are copied.
set(module_include "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>")
set(relative_include "#include \"../utility/juce_LinuxMessageThread.h\"")

velarin_copy_wrapper_file(juce_audio_plugin_client_VST3.cpp)
velarin_copy_wrapper_file(juce_audio_plugin_client_LV2.cpp)
velarin_copy_wrapper_file(VST3/juce_VST3_Wrapper.cpp MODULE_PATHS module_include relative_include)
velarin_copy_wrapper_file(LV2/juce_LV2_Client.cpp module_include relative_include)

# The loop: dispatchNextMessageOnSystemQueue (false) waits in poll() on the
# message queue's and the display's descriptors (the timer thread posts to
# the queue, so timers wake it too). Stopping posts an empty message, so that
# the wait ends at once.
set(polling_loop "            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);")
set(waiting_loop "            dispatchNextMessageOnSystemQueue (false);")
set(stopping "        signalThreadShouldExit();
        stopThread (-1);")
set(stopping_awake "        signalThreadShouldExit();
        MessageManager::callAsync ([] {});
        stopThread (-1);")
velarin_copy_wrapper_file(utility/juce_LinuxMessageThread.h polling_loop waiting_loop stopping stopping_awake)

foreach(format VST3 LV2)
    if(TARGET juce_audio_plugin_client_${format})
        set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES
            "${velarin_wrapper_copy}/juce_audio_plugin_client_${format}.cpp")
    endif()
endforeach()
