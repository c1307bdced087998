# SPDX-License-Identifier: GPL-3.0-or-later
# velarin_replace_once(<text variable> <from> <to> <what>): replaces the one
# place in the text where the framework wrote from. Where that text is not
# found exactly once, the framework now writes something else, which needs
# looking at again: the build fails, naming what was read. Used at configure
# time and by scripts run during the build.
function(velarin_replace_once text_variable from to what)
    string(FIND "${${text_variable}}" "${from}" first)
    string(FIND "${${text_variable}}" "${from}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${what}: expected once:\n${from}")
    endif()

    string(REPLACE "${from}" "${to}" replaced "${${text_variable}}")
    set(${text_variable} "${replaced}" PARENT_SCOPE)
endfunction()
