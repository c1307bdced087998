// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Block.h"

// Values are {left, right}, each within 0 to Height::maximum (7). Verse and any value outside the
// enumeration both fall to {3, 3}, which is also what a default-built Height holds.
Block::Height Block::defaultHeight (Type type) noexcept
{
    switch (type)
    {
        case Type::Chorus:    return { 7, 7 };
        case Type::Break:     return { 5, 5 };
        case Type::Bridge:    return { 4, 4 };
        // PreChorus, Intro and Outro are the only types whose right height differs from their
        // left, so a type change can also alter the block's shape.
        case Type::PreChorus: return { 6, 7 };
        case Type::Intro:     return { 2, 3 };
        case Type::Outro:     return { 3, 2 };
        case Type::Air:       return { 2, 2 };
        case Type::Verse:
        default:              return { 3, 3 };
    }
}

// Each table here is in enumeration order: entry i belongs to the enumerator whose value is i.
// Inserting or reordering an entry mislabels every value after it.
const EnumTable<Block::Type, const char*, Block::numTypes> Block::internalTypeNames {
    { "A", "B", "C", "R", "P", "I", "O", "S" }
};

// genreNames holds the names shown to the user, while genreCodeNames below holds the bare
// enumerator spellings.
const EnumTable<Genre, const char*, numGenres> genreNames {
    { "Pop/Rock/Disco", "EDM/House/Electronic", "R&B/Hip-Hop", "Jazz/Blues", "Ambient", "UserDefined" }
};

const EnumTable<Genre, const char*, numGenres> genreCodeNames {
    { "PopRockDisco", "EDMHouseElectronic", "RBHipHop", "JazzBlues", "Ambient", "UserDefined" }
};

// One row per Genre in Genre order, each row in Type order. The UserDefined row repeats the
// PopRockDisco row.
const EnumTable<Genre, EnumTable<Block::Type, const char*, Block::numTypes>, numGenres> genreBlockNames { { {
    { { "Verse", "Chorus", "Solo-Break", "Bridge", "Pre-Chorus", "Intro", "Outro/Fade Out", "Air" } },
    { { "Build", "Drop", "Breakdown", "Break", "Buildup", "Intro", "Outro", "Air" } },
    { { "Verse", "Chorus", "Beat Switch", "Variation", "Pre-Chorus", "Intro", "Fade Out", "Air" } },
    { { "Head", "Impro/Solo", "Solo Transition", "Return to Head", "Lead-in/Transitional Phrase", "Intro", "Coda/Vamping", "Air" } },
    { { "Exposition", "Development", "Cadence/Atmosphere", "Transitional", "Prelude to Development/Climax", "Intro", "Outro/Grand Finale", "Air" } },
    { { "Verse", "Chorus", "Solo-Break", "Bridge", "Pre-Chorus", "Intro", "Outro/Fade Out", "Air" } },
} } };

const EnumTable<Block::Type, const char*, Block::numTypes> genreTooltips { {
    "Main theme or storytelling part; often the narrative or thematic building blocks.",
    "Repeated refrain or melody, the highlight or most memorable part, or the climax of tension and release.",
    "Unique section offering variation; often a solo, key change, or the buildup of tension.",
    "Transitional section connecting two different parts, often leading back to a verse or chorus, or reducing intensity after a climax.",
    "Sections building anticipation to a main theme or chorus, creating tension, or serving as a prelude to a significant section of the composition.",
    "Beginning of the track, setting the tone or mood.",
    "The closing section of a track; it can be a fade out, a repeat of the chorus, or a final closing part.",
    "Silence or effect-break to create tension, suspense or prepare for a radical change.",
} };

const EnumTable<Block::Type, const char*, Block::numTypes> blockTypeCodeStrings { {
    "Block::Type::Verse", "Block::Type::Chorus", "Block::Type::Break", "Block::Type::Bridge",
    "Block::Type::PreChorus", "Block::Type::Intro", "Block::Type::Outro", "Block::Type::Air",
} };

const EnumTable<Length, const char*, numLengths> lengthCodeStrings { {
    "Length::One", "Length::Two", "Length::Three", "Length::Four", "Length::Six", "Length::Eight",
    "Length::Ten", "Length::Twelve", "Length::Sixteen", "Length::Twentyfour", "Length::Thirtytwo",
} };

// lengths is indexed by the type's value, and the Length stored there indexes possible_lengths.
// For example, Break (2) with lengths[2] == Length::Four gives 4. With only two entries in
// lengths, Break gives 0.
int barsOfType (const std::vector<Length>& lengths, Block::Type type) noexcept
{
    const auto index = static_cast<size_t> (type);
    return index < lengths.size() ? possible_lengths[lengths[index]] : 0;
}

// The loop stops at index or at the end of blocks, whichever comes first. An index of 0 or below
// gives 0. Example: blocks Intro, Verse with Intro at Length::Two and Verse at Length::Eight:
// index 2 gives 2 + 8 = 10.
int barsBefore (const std::vector<Block>& blocks, const std::vector<Length>& lengths, int index) noexcept
{
    int bars = 0;

    for (int i = 0; i < index && i < static_cast<int> (blocks.size()); ++i)
        bars += barsOfType (lengths, blocks[static_cast<size_t> (i)].type);

    return bars;
}

// This is a linear scan of possible_lengths. When no entry matches, for example for 5 bars, result
// is left unchanged.
bool lengthFromBars (int bars, Length& result) noexcept
{
    for (int i = 0; i < numLengths; ++i)
    {
        if (possible_lengths[i] == bars)
        {
            result = static_cast<Length> (i);
            return true;
        }
    }

    return false;
}

// Only the first character of each code is compared. result is left unchanged when no code
// matches.
bool typeFromCode (char code, Block::Type& result) noexcept
{
    for (int i = 0; i < Block::numTypes; ++i)
    {
        if (Block::internalTypeNames[i][0] == code)
        {
            result = static_cast<Block::Type> (i);
            return true;
        }
    }

    return false;
}
