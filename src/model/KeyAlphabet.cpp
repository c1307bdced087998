// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyAlphabet.h"

// Builds both tables: characters maps a digit to its character, and values maps a character code
// below 128 to its digit. The assertion asks for characters below 128 and no more than the 64 that
// characters has room for.
KeyAlphabet::KeyAlphabet (const juce::String& digits)
    : set (digits), numDigits (digits.length())
{
    // Every code not in the alphabet keeps -1, which digitOf hands on as a character outside it.
    values.fill (-1);

    for (int i = 0; i < numDigits; ++i)
    {
        const auto c = digits[i];
        jassert (c < 128 && i < static_cast<int> (characters.size()));
        characters[static_cast<size_t> (i)] = static_cast<char> (c);
        values[static_cast<size_t> (c)] = static_cast<int8_t> (i);
    }
}

// Each alphabet is built once, on its first use, and lives until the program ends.
const KeyAlphabet& KeyAlphabet::base10() noexcept { static const KeyAlphabet a ("0123456789"); return a; }
const KeyAlphabet& KeyAlphabet::base11() noexcept { static const KeyAlphabet a ("0123456789$"); return a; }
const KeyAlphabet& KeyAlphabet::base62() noexcept { static const KeyAlphabet a ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"); return a; }
const KeyAlphabet& KeyAlphabet::text() noexcept   { static const KeyAlphabet a ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ "); return a; }

const KeyAlphabet* KeyAlphabet::of (const juce::String& set) noexcept
{
    // Copies of a juce::String share its characters, so the address tells them apart cheaply.
    for (const auto* alphabet : { &base10(), &base11(), &base62(), &text() })
        if (set.getCharPointer().getAddress() == alphabet->set.getCharPointer().getAddress())
            return alphabet;

    // Text equal to one of the alphabets but held in its own storage also ends up here.
    return nullptr;
}

KeyAlphabet::Reading KeyAlphabet::read (const juce::String& text, bool refuseForeign, KeyNumber& number) const noexcept
{
    return read (text.getCharPointer(), text.getCharPointer().findTerminatingNull(), refuseForeign, number);
}

// Worked in base 10 with foreign characters allowed, "1-2" goes like this: 1 is pending, then '-'
// folds it in (N = 1), decrements to 0 and makes 0 * 10 + 9 = 9, which is 1 * 10 - 1; then 2 gives
// 9 * 10 + 2 = 92.
KeyAlphabet::Reading KeyAlphabet::read (juce::CharPointer_UTF8 text, juce::CharPointer_UTF8 end, bool refuseForeign, KeyNumber& number) const noexcept
{
    number.clear();

    // Digits are gathered and folded into the number a limb-sized chunk at a time.
    uint8_t pending[64];
    int numPending = 0;
    // Becomes true at the first digit above 0. N then stays above 0, since N * base - 1 is at
    // least base - 1.
    bool positive = false;

    for (auto p = text; p != end; ++p)
    {
        const auto digit = digitOf (*p);

        if (digit >= 0)
        {
            positive = positive || digit > 0;
            pending[numPending++] = static_cast<uint8_t> (digit);

            if (numPending == static_cast<int> (sizeof (pending)))
            {
                if (! number.appendDigits (pending, numPending, base()))
                    return Reading::tooBig;

                numPending = 0;
            }

            continue;
        }

        if (refuseForeign)
            return Reading::foreign;

        // From zero the digit -1 goes negative, and nothing brings it back.
        if (! positive)
            return Reading::negative;

        // N * base - 1 is (N - 1) * base + (base - 1), and N is above 0 here.
        if (! number.appendDigits (pending, numPending, base()))
            return Reading::tooBig;

        numPending = 0;
        number.decrement();

        if (! number.multiplyAdd (base(), base() - 1))
            return Reading::tooBig;
    }

    // The last pending digits are folded in; empty text reads as zero.
    return number.appendDigits (pending, numPending, base()) ? Reading::number : Reading::tooBig;
}

int KeyAlphabet::write (KeyNumber& number, char* out) const noexcept
{
    // takeDigits writes no digit for zero, so zero gets the character of digit 0.
    if (number.isZero())
    {
        out[0] = characters[0];
        return 1;
    }

    // out holds the digits first, and each is then replaced by its character in place; digit i is
    // read before out[i] is written.
    auto* digits = reinterpret_cast<uint8_t*> (out);
    const auto count = number.takeDigits (base(), digits);

    for (int i = 0; i < count; ++i)
        out[i] = characters[digits[i]];

    return count;
}

juce::String KeyAlphabet::write (KeyNumber& number) const
{
    char text[KeyNumber::maxDigits];
    const auto length = write (number, text);
    return juce::String (text, static_cast<size_t> (length));
}
