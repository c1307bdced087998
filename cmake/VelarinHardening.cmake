# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as `DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags` gives them, for everything this tree builds: the shipped
# binaries, and the tests and benchmarks that measure the same code. Only the
# hardening part is taken: the optimisation stays the build type's.
#   - buffer checks on the C library's string and memory functions
#     (_FORTIFY_SOURCE, which needs an optimised build),
#   - stack protector on functions with arrays or addresses of locals,
#   - format strings checked at compile time,
#   - full RELRO and BIND_NOW: the relocations, the global offset table
#     included, are resolved at load time and then made read-only.
# The compiler already builds position-independent code (a plug-in module must
# be). The sanitizer and fuzzer builds check memory their own way and go
# without.
option(VELARIN_HARDENING "Build with Debian's hardening flags" ON)

if(VELARIN_HARDENING AND NOT VELARIN_SANITIZERS AND NOT VELARIN_FUZZERS
   AND CMAKE_SYSTEM_NAME MATCHES "Linux|BSD")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
