// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the process finds it on disk when it starts.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"

#include "model/ForeignText.h"
#include "services/SettingsFile.h"

#include <cstring>

namespace
{
/** The file, the settings read into it and a second reader of what they save. */
struct Files
{
    Files()
        : file (FuzzEnvironment::scratchFolder ("settings").getChildFile ("Velarin.settings")),
          settings (file),
          reader (file)
    {
        baseline.set ("username", "Studio 7");
        baseline.set ("scale", 1.25);
        baseline.set ("usergenre3", "Ending");
    }

    juce::File file;
    juce::NamedValueSet baseline;
    Cache::SettingsFile settings, reader;
};

Files& files()
{
    static Files f;
    return f;
}

const juce::NamedValueSet& valuesOf (const Cache::SettingsFile& settings)
{
    return settings;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = files();

    // Values set before the file is read stay unless the file replaces them.
    static_cast<juce::NamedValueSet&> (f.settings) = f.baseline;
    FUZZ_CHECK (f.file.replaceWithData (data, size));

    if (! f.settings.loadInternal())
    {
        FUZZ_CHECK (valuesOf (f.settings) == f.baseline);

        // Anything but an empty file is rescued before the file is written again.
        FUZZ_CHECK (f.settings.damagedOnLoad == ForeignText::repaired (f.file.loadFileAsString()).trim().isNotEmpty());
        return 0;
    }

    FUZZ_CHECK (! f.settings.damagedOnLoad);

    // What is saved is one line, and reads back as the same values.
    FUZZ_CHECK (f.settings.save());
    FUZZ_CHECK (! f.file.loadFileAsString().containsAnyOf ("\r\n"));
    FUZZ_CHECK (f.reader.loadInternal());
    FUZZ_CHECK (valuesOf (f.reader) == valuesOf (f.settings));
    return 0;
}

#if VELARIN_LIBFUZZER
namespace
{
/** The framework's base-64 form, "<number of bytes>.<characters>", with a
    number the characters could fill: decoding it allocates that many bytes. */
bool isBase64Form (const juce::String& text)
{
    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    const auto characters = text.length() - count.length() - 1;

    return text.containsChar ('.') && count.isNotEmpty() && count.length() <= 9 && count.containsOnly ("0123456789")
        && count.getLargeIntValue() <= characters * 6 / 8 + 1;
}
} // namespace

// A settings file is base-64 text, which most mutations would only garble, so
// half of them change the XML inside and encode it again.
extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    const auto text = ForeignText::fromUtf8 (data, size).trim();
    juce::MemoryBlock xml;

    if ((seed & 1) != 0 && isBase64Form (text) && xml.fromBase64Encoding (text))
    {
        const auto xmlSize = xml.getSize();
        xml.setSize (juce::jmax (xmlSize, maxSize * 3 / 4 + 1));
        xml.setSize (LLVMFuzzerMutate (static_cast<uint8_t*> (xml.getData()), xmlSize, xml.getSize()));

        const auto encoded = xml.toBase64Encoding();
        const auto encodedSize = encoded.getNumBytesAsUTF8();

        if (encodedSize <= maxSize)
        {
            std::memcpy (data, encoded.toRawUTF8(), encodedSize);
            return encodedSize;
        }
    }

    return LLVMFuzzerMutate (data, size, maxSize);
}
#endif
