// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program version: written into the plug-in's registration, every share
// key and the XML form. The build passes it from the project version.
#ifndef VELARIN_VERSION
 #error "VELARIN_VERSION must be defined by the build"
#endif

constexpr const char* programVersion = VELARIN_VERSION;
