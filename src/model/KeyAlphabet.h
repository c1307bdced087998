// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/KeyNumber.h"

#include <juce_core/juce_core.h>

/** One of the alphabets of share keys (Encryption::BASE_10 ...) with a table from
    character to digit, so that reading a key does not search the alphabet for
    every character. */
class KeyAlphabet
{
public:
    /** The table of set when set is one of the four alphabets below (their
        digits() or a copy of them, as Encryption's alphabets are); nullptr otherwise. */
    static const KeyAlphabet* of (const juce::String& set) noexcept;

    static const KeyAlphabet& base10() noexcept;
    static const KeyAlphabet& base11() noexcept;
    static const KeyAlphabet& base62() noexcept;
    static const KeyAlphabet& text() noexcept;

    /** The alphabet's characters, digit 0 first. */
    const juce::String& digits() const noexcept { return set; }

    uint32_t base() const noexcept { return static_cast<uint32_t> (numDigits); }

    /** The digit of c; -1 for a character outside the alphabet. */
    int digitOf (juce::juce_wchar c) const noexcept { return c >= 0 && c < 128 ? values[static_cast<size_t> (c)] : -1; }

    char characterOf (int digit) const noexcept { return characters[static_cast<size_t> (digit)]; }

    enum class Reading
    {
        number,   // read into the number
        negative, // a character outside the alphabet before the first digit above 0
        foreign,  // a character outside the alphabet, where those are refused
        tooBig    // more than a KeyNumber holds
    };

    /** Reads text as a number in this alphabet: N = N * base + digit, where a
        character outside it is the digit -1 unless refuseForeign. */
    Reading read (const juce::String& text, bool refuseForeign, KeyNumber& number) const noexcept;

    /** read, of the characters from text up to end. */
    Reading read (juce::CharPointer_UTF8 text, juce::CharPointer_UTF8 end, bool refuseForeign, KeyNumber& number) const noexcept;

    /** Writes number with these digits ("0"-style first digit for zero); the
        number is used up. */
    juce::String write (KeyNumber& number) const;

    /** write, into out (room for KeyNumber::maxDigits): the count of characters. */
    int write (KeyNumber& number, char* out) const noexcept;

private:
    explicit KeyAlphabet (const juce::String& set);

    const juce::String set;
    int numDigits = 0;
    std::array<char, 64> characters {};
    std::array<int8_t, 128> values {};
};
