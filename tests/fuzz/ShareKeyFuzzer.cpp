// SPDX-License-Identifier: GPL-3.0-or-later
// Share keys as a user pastes them: the key text split into its fields, then
// decoded into an arrangement.

#include "FuzzChecks.h"
#include "FuzzEnvironment.h"
#include "FuzzTarget.h"

#include "model/KeyDigits.h"

using namespace FuzzChecks;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = FuzzEnvironment::textOf (data, size);
    EncryptedArrangement key (text);

    if (! key.invalid)
    {
        FUZZ_CHECK (text.length() <= Encryption::maxKeyLength);
        FUZZ_CHECK (key.parts.size() == 7 || key.parts.size() == 8);
        FUZZ_CHECK (key.parts[1] == Encryption::PRODUCT_MARKER);
    }

    auto song = readingTarget();
    const ArrangementSnapshot before (song);
    const auto result = song.decrypt (key);

    if (result != KeyDigits::ok)
    {
        FUZZ_CHECK (result == KeyDigits::outOfRange || result == KeyDigits::empty);
        FUZZ_CHECK (ArrangementSnapshot (song) == before);
        return 0;
    }

    FUZZ_CHECK (! key.invalid);
    FUZZ_CHECK (! song.modified);
    FUZZ_CHECK (song.encrypted->key == text);
    checkConforming (song);

    // The library lists a key with the length it works out without decoding it whole.
    FUZZ_CHECK (key.calculateLength() == song.totalBars());

    checkDecodesTo (song.encrypted->key, song);
    checkKeyRoundTrip (song);
    return 0;
}
