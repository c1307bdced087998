// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

namespace Arrangements
{
namespace
{
    // One length per block type, in Block::Type order; getDefaultArrangement and
    // getEmptyArrangement both start from it, and each Arrangement built from it holds its own
    // copy.
    const std::vector<Length> defaultLengths {
        Length::Eight,   // Verse
        Length::Eight,   // Chorus
        Length::Sixteen, // Break
        Length::Eight,   // Bridge
        Length::Four,    // PreChorus
        Length::Eight,   // Intro
        Length::Eight,   // Outro
        Length::Four     // Air
    };

    // One entry of the factory library, written compactly: the blocks as a string of letters and
    // the lengths as plain bar counts, both turned into model values by makeArrangement.
    struct IncludedRow
    {
        const char* name;
        Genre genre;
        // Read up to its terminating zero; each letter must be a code that typeFromCode knows.
        const char* blocks;              // one-letter type codes, first block first
        // Bar counts, not Length values: each must be one that lengthFromBars accepts, so "Third"
        // with 12, 6, 6, 3, ... needs 12, 6 and 3 to be valid lengths.
        std::array<int, Block::numTypes> bars; // per type, in Block::Type order
    };

    // The factory library, in the order it is seeded into an empty store.
    const IncludedRow includedRows[] = {
        { "Modern Pop Song", Genre::PopRockDisco, "IARPBARPBCBO", { 8, 8, 8, 8, 8, 8, 8, 8 } },
        { "That Summer Feeling", Genre::RBHipHop, "IAAPBASRPBRO", { 12, 4, 12, 12, 6, 6, 8, 8 } },
        { "Third", Genre::JazzBlues, "IABABAPBCRABBO", { 12, 6, 6, 3, 3, 3, 3, 8 } },
        { "Rap This", Genre::RBHipHop, "IABABABABABBO", { 8, 8, 6, 3, 6, 8, 8, 8 } },
        { "Extra Dance", Genre::RBHipHop, "IARAPBRARAPBBRCBRO", { 8, 8, 12, 4, 8, 8, 8, 8 } },
        { "All Night Lights", Genre::EDMHouseElectronic, "IABAPBAPBCSAPBBO", { 16, 16, 8, 4, 8, 32, 32, 1 } },
        { "Who Asked", Genre::EDMHouseElectronic, "IBAAPBAPBCO", { 8, 8, 16, 6, 6, 16, 16, 8 } },
        { "Woop Some Serious", Genre::EDMHouseElectronic, "IRRAAPCBRAPBRO", { 8, 16, 16, 2, 6, 16, 8, 8 } },
        { "Do It Again", Genre::PopRockDisco, "IAPAPBAPBCRAPBIPBCPBO", { 8, 6, 6, 3, 2, 8, 3, 8 } },
        { "We All Know This", Genre::RBHipHop, "BRAAARBAARCBBO", { 8, 8, 8, 4, 4, 8, 8, 8 } },
        { "Wonderful Frame", Genre::PopRockDisco, "RBAABAABAABR", { 8, 8, 16, 8, 8, 1, 4, 8 } },
        { "Big Hit", Genre::RBHipHop, "IAAPBAPBAPBCPBBO", { 8, 8, 8, 4, 2, 4, 4, 8 } },
        { "Largest Drop", Genre::EDMHouseElectronic, "IARARPBCCARRO", { 16, 24, 24, 8, 8, 32, 32, 8 } },
        { "Slow Me Big Time", Genre::PopRockDisco, "IAPBRAPBRCB", { 8, 8, 6, 2, 8, 4, 8, 8 } },
        { "New Worlds", Genre::Ambient, "IRAAPSAAPPBBSCPBO", { 16, 32, 32, 16, 16, 32, 32, 8 } },
        { "As Easy As", Genre::Ambient, "IAAAAPBCCPBAO", { 16, 32, 32, 16, 16, 32, 32, 8 } },
        { "Hover Soul", Genre::Ambient, "IAPBAPBCCAPBB", { 16, 32, 32, 16, 16, 16, 32, 8 } },
        { "Up All Night", Genre::PopRockDisco, "IAPBRRAPBRCPBRRO", { 8, 8, 8, 4, 8, 8, 8, 8 } },
        { "Real Courage", Genre::EDMHouseElectronic, "IAAAPBBCAAARO", { 8, 16, 16, 8, 8, 16, 16, 8 } },
        { "Gone Good", Genre::EDMHouseElectronic, "IAAAPRBAAPRBBRCO", { 8, 8, 12, 2, 8, 8, 8, 8 } },
        { "Lean On Me Friend", Genre::EDMHouseElectronic, "IAPBAPBRCPO", { 8, 8, 8, 2, 8, 4, 4, 8 } },
        { "Super Powers", Genre::EDMHouseElectronic, "IAARPBAARPBCPPBO", { 8, 8, 8, 8, 8, 8, 8, 8 } },
        { "Hit Song", Genre::PopRockDisco, "IAPBAPBRBO", { 8, 16, 8, 8, 16, 8, 8, 8 } },
        { "Dance Track", Genre::PopRockDisco, "IAABRABCBO", { 16, 12, 12, 8, 4, 12, 8, 8 } },
        { "Club Anthem", Genre::EDMHouseElectronic, "IPBCPBAO", { 8, 16, 32, 8, 16, 32, 8, 8 } },
        { "Misty Night", Genre::JazzBlues, "IAARABO", { 8, 8, 32, 8, 16, 32, 8, 8 } },
        { "Ambient Journey", Genre::PopRockDisco, "IARRBRO", { 16, 32, 32, 16, 32, 32, 8, 8 } },
        { "Atmospheric Soundscape", Genre::Ambient, "IARRBO", { 16, 32, 32, 16, 32, 8, 8, 8 } },
        { "Latin Rhythm", Genre::PopRockDisco, "IAAACO", { 8, 16, 32, 16, 32, 8, 8, 8 } },
        { "Dance Party", Genre::PopRockDisco, "IAPBAPBCBO", { 16, 12, 8, 8, 12, 8, 8, 8 } },
        { "Rock Ballad", Genre::PopRockDisco, "IAABABRBO", { 8, 16, 16, 8, 16, 8, 8, 8 } },
        { "Disco Night", Genre::PopRockDisco, "IAPBAPBCBO", { 8, 16, 8, 8, 16, 8, 8, 8 } },
        { "EDM Banger", Genre::EDMHouseElectronic, "ICPBCPBO", { 16, 16, 32, 32, 16, 32, 32, 8 } },
        { "Club Hit", Genre::EDMHouseElectronic, "IPBCPBCO", { 8, 16, 32, 16, 16, 32, 16, 8 } },
        { "Stomper", Genre::EDMHouseElectronic, "IPBCPBO", { 8, 16, 32, 16, 16, 32, 8, 8 } },
        { "Rap Journey", Genre::RBHipHop, "IABCABRBO", { 16, 8, 8, 4, 16, 8, 8, 8 } },
        { "Smooth Call", Genre::RBHipHop, "IABABRBO", { 8, 16, 8, 16, 8, 8, 8, 8 } },
        { "Godly Plan", Genre::RBHipHop, "IABABO", { 16, 8, 8, 16, 8, 8, 8, 8 } },
        { "Progressive Tour", Genre::EDMHouseElectronic, "ICPBCPBO", { 16, 32, 32, 32, 16, 32, 32, 8 } },
        { "Wake Up Call", Genre::EDMHouseElectronic, "IAPBAPBCBO", { 8, 16, 8, 16, 16, 8, 16, 8 } },
        { "Strong Vibes", Genre::EDMHouseElectronic, "IAPBCAPBCBO", { 8, 16, 8, 16, 8, 16, 8, 8 } },
        { "Lean On Me", Genre::EDMHouseElectronic, "IABCABCBO", { 8, 16, 16, 8, 16, 16, 8, 8 } },
        { "Cool Pool", Genre::JazzBlues, "IAABABRABO", { 8, 16, 16, 32, 16, 32, 16, 16 } },
        { "Take Five", Genre::JazzBlues, "IAARSAPBAPBRSAPBO", { 6, 10, 16, 4, 3, 3, 6, 1 } },
        { "Feel Good", Genre::JazzBlues, "IABRABRBABO", { 8, 16, 8, 16, 16, 32, 16, 32 } },
        { "Freeloader", Genre::JazzBlues, "IABARABARBO", { 6, 12, 32, 12, 8, 12, 24, 16 } },
        { "Calm Waves", Genre::Ambient, "IACRBACBRAO", { 16, 32, 32, 16, 32, 32, 16, 32 } },
        { "Deep Ascent", Genre::Ambient, "ACBARBCBO", { 32, 16, 32, 16, 32, 16, 32, 16 } },
        { "Discreet Flow", Genre::Ambient, "IABARBARBAO", { 32, 32, 32, 32, 16, 32, 32, 16 } },
        { "Fly High", Genre::Ambient, "IABCBABRAO", { 16, 32, 32, 16, 32, 16, 32, 16 } },
        { "Xtal Dream", Genre::Ambient, "IABCBABRAO", { 16, 32, 16, 32, 32, 16, 32, 16 } },
        { "Airport Flow", Genre::Ambient, "IARACABRAO", { 32, 32, 16, 32, 32, 32, 32, 16 } },
        { "Condor Flight", Genre::PopRockDisco, "APBRABABO", { 8, 16, 8, 16, 8, 16, 16, 8 } },
        { "La Bamba", Genre::PopRockDisco, "IABCABABO", { 8, 16, 8, 8, 16, 8, 16, 8 } },
        { "Modern Pop Song Extended", Genre::PopRockDisco, "IARPBARPBCBOBBBO", { 8, 8, 8, 8, 8, 8, 8, 8 } },
        { "Third Extended", Genre::JazzBlues, "IABABAPBCRABBOBBBO", { 12, 6, 6, 3, 3, 3, 3, 8 } },
        { "Special Feeling Extended", Genre::PopRockDisco, "IASAPBSRSASAPBSBSROBBBO", { 6, 16, 16, 6, 4, 4, 8, 8 } },
        { "All Night Lights Extended", Genre::EDMHouseElectronic, "IABAPBAPBCSAPBBRBBBO", { 16, 16, 8, 8, 8, 32, 32, 8 } },
        { "Who Asked Extended", Genre::EDMHouseElectronic, "IBAAPBAAPBCPBBBO", { 16, 8, 16, 6, 6, 16, 16, 8 } },
        { "Do It Again Extended", Genre::PopRockDisco, "IAPAPBAPBCRAPBIPBCPBOBBBO", { 8, 6, 6, 3, 2, 8, 3, 8 } },
        { "Big Hit Extended", Genre::RBHipHop, "IAAPBAPBAPBCPBBOBBBO", { 8, 8, 8, 4, 2, 4, 4, 8 } },
        { "Slow Me Big Time Extended", Genre::PopRockDisco, "IAPBRAPBRCBBBO", { 8, 8, 6, 2, 8, 4, 4, 8 } },
        { "Up All Night Extended", Genre::PopRockDisco, "IAPBRRAPBRCPBRROBBBO", { 8, 8, 8, 4, 8, 8, 8, 8 } },
        { "Real Courage Extended", Genre::EDMHouseElectronic, "IAAAPBBCAAARPBBBO", { 8, 16, 16, 8, 8, 16, 16, 8 } },
    };

    // Turns one row into an Arrangement whose blocks get their types' default heights and whose
    // key is made by the constructor.
    Arrangement makeArrangement (const IncludedRow& row)
    {
        std::vector<Block::Type> types;

        // Walks the C string letter by letter, so "IAB" yields three blocks in that order.
        for (auto code = row.blocks; *code != 0; ++code)
        {
            Block::Type type {};
            // The result is checked only by the assertion, which stops debug builds alone; the
            // type is pushed either way.
            [[maybe_unused]] const auto known = typeFromCode (*code, type);
            jassert (known);
            types.push_back (type);
        }

        std::vector<Length> lengths;

        // Eight bar counts become eight lengths, keeping Block::Type order so index t stays the
        // length of type t.
        for (auto bars : row.bars)
        {
            Length length {};
            // As with the codes, a bar count with no matching Length is caught only in debug
            // builds.
            [[maybe_unused]] const auto known = lengthFromBars (bars, length);
            jassert (known);
            lengths.push_back (length);
        }

        // Returned as a prvalue, so no copy is made here even though Arrangement has no move
        // constructor.
        return Arrangement (row.name, row.genre, types, lengths);
    }
} // namespace

// The thirteen-block row a new session starts with, named "Default", in the given genre and with
// the default lengths.
Arrangement getDefaultArrangement (Genre genre)
{
    using T = Block::Type;
    return Arrangement ("Default", genre,
                        { T::Intro, T::Verse, T::Verse, T::Bridge, T::PreChorus, T::Chorus, T::Verse,
                          T::PreChorus, T::Chorus, T::Break, T::Chorus, T::Chorus, T::Outro },
                        defaultLengths);
}

// The smallest row the model allows, since removeBlock refuses to take the last block away: a
// single Chorus.
Arrangement getEmptyArrangement (Genre genre)
{
    return Arrangement ("Empty", genre, { Block::Type::Chorus }, defaultLengths);
}

// Builds the library on first use and hands out the same vector on every later call.
const std::vector<Arrangement>& getIncludedArrangements()
{
    // A function-local static is initialised once, and concurrent first calls wait for it, so the
    // rows are converted and keyed only once.
    static const std::vector<Arrangement> includedArrangements = []
    {
        std::vector<Arrangement> arrangements;
        // With room for every row reserved, the vector never grows, so each arrangement is copied
        // only once, from its temporary; a later reallocation would copy every one again.
        arrangements.reserve (std::size (includedRows));

        // push_back takes the temporary through Arrangement's copy constructor, which copies the
        // key and sets its length field to -1, since no move constructor is declared.
        for (const auto& row : includedRows)
            arrangements.push_back (makeArrangement (row));

        return arrangements;
    }();

    // The vector is const and lives until the program ends; callers copy an arrangement out of it
    // before editing, as copy assignment is deleted.
    return includedArrangements;
}
} // namespace Arrangements
