// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry points of a fuzz target. libFuzzer's driver calls them in the
// sanitizer build; FuzzReplayMain.cpp calls them in every other build.

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

#if VELARIN_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate (uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed);
#endif

/** Ends the process when an invariant does not hold: libFuzzer records the
    input as a crash, and the replay stops at it. Active in every build. */
#define FUZZ_CHECK(condition)                                                                     \
    do                                                                                            \
    {                                                                                             \
        if (! (condition))                                                                        \
        {                                                                                         \
            std::fprintf (stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush (stderr);                                                                 \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
