// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The LV2 SDK's helpers for reading and writing atoms, written in C, trip our
// C++ warnings: they are included here with those warnings off.
#if defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wparentheses"
 #pragma GCC diagnostic ignored "-Wold-style-cast"
 #pragma GCC diagnostic ignored "-Wcast-align"
 #pragma GCC diagnostic ignored "-Wcast-qual"
 #pragma GCC diagnostic ignored "-Wsign-conversion"
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#endif

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif
