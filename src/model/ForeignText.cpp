// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ForeignText.h"

#include <cstring>
#include <vector>

namespace ForeignText
{
namespace
{
    constexpr juce::juce_wchar replacement = 0xfffd;

    /** The character at p, which is moved past it, or U+FFFD for a malformed
        one: a lead byte without all its continuation bytes (the framework
        would make a control character of it), a stray continuation byte, an
        overlong form, a surrogate or a number beyond Unicode. */
    juce::juce_wchar next (const juce::uint8*& p, const juce::uint8* end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            return lead;

        int numExtra = 0;
        juce::juce_wchar c = 0, smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { numExtra = 1; c = lead & 0x1f; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { numExtra = 2; c = lead & 0x0f; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { numExtra = 3; c = lead & 0x07; smallest = 0x10000; }
        else                                   return replacement;

        for (int i = 0; i < numExtra; ++i)
        {
            if (p == end || (*p & 0xc0) != 0x80)
                return replacement;

            c = (c << 6) | (*p++ & 0x3f);
        }

        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return replacement;

        return c;
    }

    /** The text of the bytes up to end or a zero byte; text itself when given
        and nothing needed repair. */
    juce::String decode (const juce::uint8* p, const juce::uint8* end, const juce::String* text)
    {
        const auto* start = p;

        while (p != end && *p != 0 && *p < 0x80)
            ++p;

        if (p == end || *p == 0)
            return text != nullptr ? *text
                                   : juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (start)),
                                                   juce::CharPointer_UTF8 (reinterpret_cast<const char*> (p)));

        std::vector<juce::juce_wchar> characters (start, p);
        bool repairedAny = false;

        while (p != end && *p != 0)
        {
            const auto c = next (p, end);
            repairedAny = repairedAny || c == replacement;
            characters.push_back (c);
        }

        if (! repairedAny && text != nullptr)
            return *text;

        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }
} // namespace

juce::String repaired (const juce::String& text)
{
    // Counted in bytes: the framework's own count decodes, and stops early in malformed text.
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    return decode (bytes, bytes + std::strlen (text.toRawUTF8()), &text);
}

juce::String fromUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    return numBytes == 0 ? juce::String() : decode (bytes, bytes + numBytes, nullptr);
}
} // namespace ForeignText
