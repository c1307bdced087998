// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The song vocabulary: block types, lengths, genres and their constant tables.
// The numeric values are written into share keys, project chunks, the XML form
// and the arrangement store: they never change.

/** A fixed table indexed by an enumeration (or by its plain integer value). */
template <typename Enum, typename Value, std::size_t Size>
struct EnumTable
{
    std::array<Value, Size> values;

    constexpr const Value& operator[] (Enum e) const noexcept   { return values[static_cast<std::size_t> (e)]; }
    constexpr const Value& operator[] (int index) const noexcept { return values[static_cast<std::size_t> (index)]; }

    static constexpr std::size_t size() noexcept { return Size; }
    constexpr auto begin() const noexcept        { return values.begin(); }
    constexpr auto end() const noexcept          { return values.end(); }
};

struct Block
{
    enum class Type : int32_t
    {
        Verse     = 0,
        Chorus    = 1,
        Break     = 2,
        Bridge    = 3,
        PreChorus = 4,
        Intro     = 5,
        Outro     = 6,
        Air       = 7
    };

    static constexpr int numTypes = 8;

    struct Height
    {
        /** Heights run from 0 to this. */
        static constexpr int32_t maximum = 7;

        int32_t left  = 3;
        int32_t right = 3;

        bool operator== (const Height& other) const noexcept { return left == other.left && right == other.right; }
        bool operator!= (const Height& other) const noexcept { return ! operator== (other); }
    };

    /** The heights a new block of this type starts with (also after a type change). */
    static Height defaultHeight (Type type) noexcept;

    /** One-letter codes of the types, as used by the XML form and the included table. */
    static const EnumTable<Type, const char*, numTypes> internalTypeNames;

    Type type = Type::Verse;
    Height height = defaultHeight (Type::Verse);

    bool operator== (const Block& other) const noexcept { return type == other.type && height == other.height; }
    bool operator!= (const Block& other) const noexcept { return ! operator== (other); }
};

enum class Length : int32_t
{
    One        = 0,
    Two        = 1,
    Three      = 2,
    Four       = 3,
    Six        = 4,
    Eight      = 5,
    Ten        = 6,
    Twelve     = 7,
    Sixteen    = 8,
    Twentyfour = 9,
    Thirtytwo  = 10
};

constexpr int numLengths = 11;

enum class Genre : int32_t
{
    PopRockDisco       = 0,
    EDMHouseElectronic = 1,
    RBHipHop           = 2,
    JazzBlues          = 3,
    Ambient            = 4,
    UserDefined        = 5
};

constexpr int numGenres = 6;

/** Bars of each Length. */
constexpr EnumTable<Length, int, numLengths> possible_lengths { { 1, 2, 3, 4, 6, 8, 10, 12, 16, 24, 32 } };

extern const EnumTable<Genre, const char*, numGenres> genreNames;
extern const EnumTable<Genre, EnumTable<Block::Type, const char*, Block::numTypes>, numGenres> genreBlockNames;

/** Descriptions of the block types (indexed by type, despite the name). */
extern const EnumTable<Block::Type, const char*, Block::numTypes> genreTooltips;

/** Source-text forms, used when an arrangement is printed as a C++ initialiser. */
extern const EnumTable<Block::Type, const char*, Block::numTypes> blockTypeCodeStrings;
extern const EnumTable<Length, const char*, numLengths> lengthCodeStrings;
extern const EnumTable<Genre, const char*, numGenres> genreCodeNames;

constexpr bool isValidType (int value) noexcept   { return value >= 0 && value < Block::numTypes; }
constexpr bool isValidLength (int value) noexcept { return value >= 0 && value < numLengths; }
constexpr bool isValidGenre (int value) noexcept  { return value >= 0 && value < numGenres; }

/** Bars of one block of type, given the per-type lengths (0 for a type without a length). */
int barsOfType (const std::vector<Length>& lengths, Block::Type type) noexcept;

/** Bars of the blocks before block index (0 for index <= 0): where that block starts. */
int barsBefore (const std::vector<Block>& blocks, const std::vector<Length>& lengths, int index) noexcept;

/** The Length with the given number of bars, or false if no Length has that many. */
bool lengthFromBars (int bars, Length& result) noexcept;

/** The type with the given one-letter code ("A", "B", ...), or false for an unknown code. */
bool typeFromCode (char code, Block::Type& result) noexcept;
