// SPDX-License-Identifier: GPL-3.0-or-later
// The XML form as the import page's paste and velarin-export read it.

#include "FuzzChecks.h"
#include "FuzzEnvironment.h"
#include "FuzzTarget.h"

#include "model/ArrangementXml.h"
#include "model/ForeignText.h"

using namespace FuzzChecks;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = FuzzEnvironment::textOf (data, size);

    auto song = readingTarget();
    const ArrangementSnapshot before (song);

    if (! ArrangementXml::read (text, song))
    {
        FUZZ_CHECK (ArrangementSnapshot (song) == before);
        FUZZ_CHECK (ArrangementXml::toKeyFieldText (text) == ForeignText::repaired (text).trim());
        return 0;
    }

    FUZZ_CHECK (! song.modified);
    checkConforming (song);
    FUZZ_CHECK (! song.encrypted->invalid);

    // The key the arrangement carries, and the one it makes again, hold it whole.
    checkDecodesTo (song.encrypted->key, song);
    checkKeyRoundTrip (song);
    FUZZ_CHECK (ArrangementXml::toKeyFieldText (text) == song.encrypted->key);

    // What the writer makes of it reads back as the same song.
    auto again = readingTarget();
    FUZZ_CHECK (ArrangementXml::read (ArrangementXml::write (song, 120.0, {}), again));
    FUZZ_CHECK (again.name == song.name);
    FUZZ_CHECK (again.genre == song.genre);
    FUZZ_CHECK (again.userName == song.userName);
    FUZZ_CHECK (again.blocks == song.blocks);
    FUZZ_CHECK (again.lengths == song.lengths);
    return 0;
}
