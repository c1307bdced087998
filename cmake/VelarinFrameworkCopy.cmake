# SPDX-License-Identifier: GPL-3.0-or-later
include(${CMAKE_CURRENT_LIST_DIR}/VelarinReplaceOnce.cmake)

# Framework sources that are compiled from a copy in the build folder, with a
# few changes. Every change is checked against the framework's text: where
# that text is no longer found exactly once, the build fails, and the change
# needs looking at again. A copy is written only when it differs, so that a
# reconfigure rebuilds nothing.

get_target_property(velarin_framework_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set(velarin_framework_copy "${CMAKE_BINARY_DIR}/framework")

# velarin_copy_framework_file(module relative_path [INCLUDES regex replacement] [from to]...)
#
# INCLUDES first, if given: a regular expression over the file's relative
# includes and what they become (to take them from the module path, since the
# copy no longer lies beside them). Then each change. All are the names of
# variables holding the texts, which hold semicolons a list would split.
function(velarin_copy_framework_file module relative_path)
    set(file "${velarin_framework_modules}/${module}/${relative_path}")
    file(READ "${file}" text)
    set(replacements ${ARGN})

    if(replacements MATCHES "^INCLUDES")
        list(POP_FRONT replacements keyword regex_name replacement_name)
        string(REGEX REPLACE "${${regex_name}}" "${${replacement_name}}" text "${text}")
    endif()

    while(replacements)
        list(POP_FRONT replacements from_name to_name)
        velarin_replace_once(text "${${from_name}}" "${${to_name}}" "${file}")
    endwhile()

    set(copy "${velarin_framework_copy}/${module}/${relative_path}")
    set(written "")
    if(EXISTS "${copy}")
        file(READ "${copy}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${copy}" "${text}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()
