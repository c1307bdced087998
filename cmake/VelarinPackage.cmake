# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package "velarin" (cpack -G DEB, or ./scripts/package): the two
# plug-in bundles where hosts look for them system-wide, the standalone app
# with its menu entry and icon, and the licence of the fonts the binaries
# embed. Everything installed here is in the component "velarin", and the
# package takes that component alone.

# The sanitizer builds have no LV2 module and nothing worth shipping.
if(NOT TARGET Velarin_LV2)
    return()
endif()

set(VELARIN_PACKAGE_ID example.vornhide.velarin)
set(VELARIN_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/package)

# The modules are installed as targets, so that CPACK_STRIP_FILES strips them;
# strip keeps the dynamic symbol table, and with it the entry points that
# hosts look up (GetPluginFactory, lv2_descriptor).
set(velarin_vst3_folder lib/vst3/Velarin.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux)
set(velarin_lv2_folder lib/lv2/Velarin.lv2)
install(TARGETS Velarin_VST3
    LIBRARY DESTINATION ${velarin_vst3_folder}
    COMPONENT velarin)
install(TARGETS Velarin_LV2
    LIBRARY DESTINATION ${velarin_lv2_folder}
    COMPONENT velarin)
install(DIRECTORY "${VELARIN_LV2_BUNDLE}/"
    DESTINATION ${velarin_lv2_folder}
    COMPONENT velarin
    FILES_MATCHING PATTERN "*.ttl")

# Debian users expect a lower-case command, so the app is "velarin" on the
# PATH. install(TARGETS) cannot rename, and is what strips, so the file is
# renamed after it lands.
install(TARGETS Velarin_Standalone
    RUNTIME DESTINATION bin
    COMPONENT velarin)
install(CODE [[
    file(RENAME "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/Velarin" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/velarin")
]] COMPONENT velarin)

# Debian strips its packages' binaries as dh_strip does, which also drops the
# compiler's notes (.comment, .note) that the install's strip keeps.
set(velarin_shipped_binaries
    bin/velarin
    ${velarin_vst3_folder}/$<TARGET_FILE_NAME:Velarin_VST3>
    ${velarin_lv2_folder}/$<TARGET_FILE_NAME:Velarin_LV2>)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${velarin_shipped_binaries})
            execute_process(
                COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
" COMPONENT velarin)

install(FILES ${VELARIN_PACKAGE_FILES}/${VELARIN_PACKAGE_ID}.desktop
    DESTINATION share/applications
    COMPONENT velarin)
install(FILES ${VELARIN_PACKAGE_FILES}/${VELARIN_PACKAGE_ID}.svg
    DESTINATION share/icons/hicolor/scalable/apps
    COMPONENT velarin)

# Debian wants a changelog in every package (changelog.gz: the version has no
# Debian revision, so the package is a native one) and a manual page for every
# command, both compressed with gzip -9 -n (no name, no time in the header).
# The changelog's date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP VELARIN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
function(velarin_package_gzip source output)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/package/${output})
    configure_file(${VELARIN_PACKAGE_FILES}/${source} ${text} @ONLY)
    execute_process(COMMAND gzip -9 -n -c ${text} OUTPUT_FILE ${text}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()
velarin_package_gzip(changelog.in changelog)
velarin_package_gzip(velarin.1 velarin.1)

# What software centres list: the app, its plug-ins in the description, the
# licences, categories and a content rating, with this version's release.
string(TIMESTAMP VELARIN_PACKAGE_DAY "%Y-%m-%d" UTC)
configure_file(${VELARIN_PACKAGE_FILES}/${VELARIN_PACKAGE_ID}.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/package/${VELARIN_PACKAGE_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/${VELARIN_PACKAGE_ID}.metainfo.xml
    DESTINATION share/metainfo
    COMPONENT velarin)

install(FILES
        ${VELARIN_PACKAGE_FILES}/copyright
        ${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz
    DESTINATION share/doc/velarin
    COMPONENT velarin)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/velarin.1.gz
    DESTINATION share/man/man1
    COMPONENT velarin)

# With Ninja, cpack packages what is built and builds nothing itself: build
# the three targets first (./scripts/package does).
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Velarin;velarin;/")
set(CPACK_PACKAGE_NAME velarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vornhide)
set(CPACK_PACKAGE_CONTACT "Vornhide <support@vornhide.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vornhide.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "song arrangement plug-in (VST3, LV2) and standalone app")
set(CPACK_PACKAGE_DESCRIPTION [[
Velarin helps you arrange a song inside your DAW. Put one instance on every
track of a project: all instances share one arrangement, a row of blocks
(Intro, Verse, Chorus, Bridge, ...). Each instance follows the host's
transport and lets its own track through or mutes it block by block, with
short gain ramps, so that the arrangement decides which tracks play in which
part of the song.

Velarin keeps a library of included and saved arrangements, shares an
arrangement as a one-line key, reads and writes an XML form of it, exports a
picture of it, and drags a guide track (MIDI or WAV) into the host.

This package has the VST3 plug-in (/usr/lib/vst3), the LV2 plug-in
(/usr/lib/lv2) and the standalone app (velarin).]])
set(CPACK_STRIP_FILES ON)

# The architecture is left to CPack, which asks dpkg --print-architecture; the
# file is named the Debian way, velarin_126_amd64.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# dpkg-shlibdeps sees only the libraries the binaries link. The framework's X11
# code opens the rest with dlopen (juce_linux_X11_Symbols.h): without them the
# editor still opens, but loses shared-memory drawing (libXext), its mouse
# cursors (libXcursor) and the screens' layout and scale (libXinerama,
# libXrandr). libX11 is linked (the clipboard code uses it), so dpkg-shlibdeps
# finds it. libXss is opened only to switch the screen saver off, which Velarin
# never does.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxext6, libxcursor1, libxinerama1, libxrandr2")

include(CPack)
