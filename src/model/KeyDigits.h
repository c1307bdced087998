// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"
#include "model/Encryption.h"

#include <vector>

/** The digit lists packed into the numbers of a share key. Each value v is
    stored as the digit v + 1, so no digit is ever 0 and a list never loses
    its leading entries; the first value is the least significant digit. */
namespace KeyDigits
{
/** The bases the three lists of a key are packed in: a value v is the digit
    v + 1, so each base is one more than the number of values it carries. */
constexpr int blockBase = 9;   // eight block types
constexpr int lengthBase = 12; // eleven lengths
constexpr int heightBase = 9;  // heights 0 to 7

enum Result
{
    ok = 0,
    outOfRange = 1,
    empty = 2
};

/** Packs values (each 0 to base - 2) into one number. */
Encryption::BigInt encode (const std::vector<int>& values, int base);

/** encode without allocating; false when a value lies outside 0 .. base - 2
    or the number does not fit. */
bool encode (const std::vector<int>& values, int base, KeyNumber& number) noexcept;

/** Unpacks a number into values, each of which must lie in 0 .. numValues - 1;
    the number is used up. */
Result decode (KeyNumber& number, int base, int numValues, std::vector<int>& values);
} // namespace KeyDigits
