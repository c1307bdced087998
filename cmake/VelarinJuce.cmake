# SPDX-License-Identifier: GPL-3.0-or-later
# The JUCE modules are compiled exactly once, into velarin_juce; the plug-in,
# the tests, the tools and the benchmarks all link this one library.

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(${PROJECT_SOURCE_DIR}/cmake/VelarinIdleWindows.cmake)
endif()

add_library(velarin_juce STATIC)

target_link_libraries(velarin_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_basics
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_data_structures
        juce::juce_events
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(velarin_juce
    PUBLIC
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # Tests and tools pump the message loop (runDispatchLoopUntil); the
        # plug-in itself never runs a modal loop.
        JUCE_MODAL_LOOPS_PERMITTED=1)

if(VELARIN_SANITIZERS MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Named from the build folder, where the compiler runs, so that the command
    # line is the same in every clone and the compiler cache serves them all.
    file(RELATIVE_PATH velarin_ignorelist "${CMAKE_BINARY_DIR}"
         "${PROJECT_SOURCE_DIR}/tests/sanitizers/framework.ignorelist")
    target_compile_options(velarin_juce PRIVATE "-fsanitize-ignorelist=${velarin_ignorelist}")
endif()

# Consumers see the module headers and the module definitions without
# compiling the module sources again.
target_include_directories(velarin_juce
    INTERFACE $<TARGET_PROPERTY:velarin_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(velarin_juce
    INTERFACE $<TARGET_PROPERTY:velarin_juce,COMPILE_DEFINITIONS>)

# Our own code is built with warnings on; the framework is not ours to fix.
add_library(velarin_warnings INTERFACE)
target_link_libraries(velarin_warnings INTERFACE juce::juce_recommended_warning_flags)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Boost.Multiprecision and the JUCE headers trip these on GCC 12.
    target_compile_options(velarin_warnings INTERFACE -Wno-redundant-decls)
endif()
