// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/KeyNumber.h"

#include <juce_core/juce_core.h>
#include <boost/multiprecision/cpp_int.hpp>

// The alphabets and base conversions of share keys.

namespace Encryption
{
using BigInt = boost::multiprecision::cpp_int;

extern const juce::String BASE_10;   // "0"-"9"
extern const juce::String BASE_11;   // "0"-"9", "$"
extern const juce::String BASE_62;   // "0"-"9", "a"-"z", "A"-"Z"
extern const juce::String BASE_TEXT; // BASE_62 and a space

/** The field separator of keys. */
extern const juce::String SEPERATOR;

/** The product marker, the second field of every key. */
extern const juce::String PRODUCT_MARKER;

/** Keys longer than this are refused: the base conversions grow with the
    square of the length, and a pasted page of text must not stall the editor. */
constexpr int maxKeyLength = 2048;

/** Reads text as a number written with the digits of fromSet (a character not
    in fromSet counts as -1) and writes it with the digits of toSet. Empty text,
    or a number that comes out negative, gives "". */
juce::String fromSetToSet (const juce::String& text, const juce::String& fromSet, const juce::String& toSet);

/** The number that text spells in the digits of set; false when the text holds
    a character outside set (then result is left at 0). Empty text is 0. */
bool parseNumber (const juce::String& text, const juce::String& set, BigInt& result);

/** The number written with the digits of set ("0"-style first digit for zero). */
juce::String formatNumber (const BigInt& number, const juce::String& set);

/** The same number as a BigInt. */
BigInt toBigInt (const KeyNumber& number);

/** A small decimal number; non-digits are skipped and the value saturates at limit. */
int parseSmallDecimal (const juce::String& text, int limit) noexcept;
} // namespace Encryption

namespace Validation
{
/** The name as it stands in a key: spaces become "_". */
juce::String formatNameForKey (const juce::String& name);

/** 0 if key has the outward shape of a share key, 1 otherwise. */
int validateRawKey (const juce::String& key);

/** key without the separators at its end. */
juce::String withoutTrailingSeparators (const juce::String& key);

/** The payload of a key: the text after the last product marker, trailing "$" removed. */
juce::String keyPayload (const juce::String& key);
} // namespace Validation
