// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ShareKeyTable.h"

#include "support/ArrangementSnapshot.h"

namespace ShareKeyTable
{
namespace
{
// The number of input fields in an encode row ("E" and six values) and in a decode row ("D" and
// the key text).
constexpr int encodeFields = 7;
constexpr int decodeFields = 2;

// One "type:left:right" item per block, joined by commas, as encodeOutcome splits it back.
juce::String blocksText (const std::vector<Block>& blocks)
{
    juce::StringArray items;

    for (const auto& block : blocks)
        items.add (juce::String (static_cast<int> (block.type)) + ":" + juce::String (block.height.left) + ":"
                   + juce::String (block.height.right));

    return items.joinIntoString (",");
}

// Each length as its enum's integer, joined by commas.
juce::String lengthsText (const std::vector<Length>& lengths)
{
    juce::StringArray items;

    for (auto length : lengths)
        items.add (juce::String (static_cast<int> (length)));

    return items.joinIntoString (",");
}

// An empty field is an empty list (fromTokens would make it one empty item).
juce::StringArray listItems (const juce::String& text)
{
    return text.isEmpty() ? juce::StringArray() : juce::StringArray::fromTokens (text, ",", "");
}

// Rebuilds the arrangement from input's fields 1 to 6, encodes it with userText, and reports the
// key, whether the song fits a key, and whether encryptRAWLocked yields the same key.
juce::StringArray encodeOutcome (const juce::StringArray& input)
{
    std::vector<Block::Type> types;
    std::vector<Block::Height> heights;

    for (const auto& item : listItems (input[5]))
    {
        const auto values = juce::StringArray::fromTokens (item, ":", "");
        types.push_back (static_cast<Block::Type> (values[0].getIntValue()));
        heights.push_back ({ values[1].getIntValue(), values[2].getIntValue() });
    }

    std::vector<Length> lengths;

    for (const auto& item : listItems (input[6]))
        lengths.push_back (static_cast<Length> (item.getIntValue()));

    // The constructor takes only types, so the heights parsed above are written onto the blocks
    // afterwards.
    Arrangement song (input[1], static_cast<Genre> (input[2].getIntValue()), types, lengths);
    song.userName = input[3];

    for (size_t i = 0; i < heights.size(); ++i)
        song.blocks[i].height = heights[i];

    const auto key = song.encryptRAW (input[4]);
    return { key, song.fitsInAKey() ? "fits" : "shortened",
             song.encryptRAWLocked (input[4]) == key ? "locked same" : "locked differs" };
}

// Records how the text splits into key parts and what it is read as, then decodes it into a target
// song.
juce::StringArray decodeOutcome (const juce::String& text)
{
    EncryptedArrangement key (text);

    juce::StringArray outcome { key.invalid ? "invalid" : "valid",
                                juce::String (key.parts.size()),
                                key.parts.joinIntoString ("$"),
                                juce::String (key.getVersion()),
                                juce::String (key.getEncryptedBlocks().str()),
                                juce::String (key.getEncryptedLengths().str()),
                                juce::String (key.getEncryptedHeights().str()),
                                juce::String (key.calculateLength()) };

    // A target unlike any decoded song, so that a partial change would show.
    Arrangement song ("Target", Genre::Ambient, { Block::Type::Air, Block::Type::Bridge },
                      std::vector<Length> (Block::numTypes, Length::Three));
    song.userName = "Before";
    song.modified = true;
    // The snapshot lets a refused decode prove it left every field of the target alone.
    const ArrangementSnapshot before (song);

    const auto result = song.decrypt (key);
    outcome.add (juce::String (result));

    // A non-zero result is a refusal: only the unchanged check follows, and no decoded fields are
    // recorded.
    if (result != 0)
    {
        outcome.add (ArrangementSnapshot (song) == before ? "unchanged" : "changed");
        return outcome;
    }

    // On success the decoded fields, whether the song kept the given text as its key, and a
    // re-encode under its own userName.
    outcome.addArray ({ song.name, song.userName, juce::String (static_cast<int> (song.genre)),
                        blocksText (song.blocks), lengthsText (song.lengths),
                        song.modified ? "modified" : "saved",
                        song.encrypted->key == text ? "keeps the key" : "other key",
                        song.encryptRAW (Arrangement::ownUserName) });
    return outcome;
}

// Backslash is doubled so a literal one can't be read as an escape; tab, newline and return get
// letter escapes, other control characters and DEL two hex digits, so code 1 becomes \x01.
juce::String escaped (const juce::String& text)
{
    juce::String result;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '\\')
            result << "\\\\";
        else if (c == '\t')
            result << "\\t";
        else if (c == '\n')
            result << "\\n";
        else if (c == '\r')
            result << "\\r";
        else if (c < 0x20 || c == 0x7f)
            result << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2);
        else
            result += juce::String::charToString (c);
    }

    return result;
}

// Reverses escaped into result; returns false on a dangling backslash, an unknown escape letter or
// an \x with fewer than two characters after it.
bool unescaped (const juce::String& text, juce::String& result)
{
    result.clear();

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '\\')
        {
            result += juce::String::charToString (*p);
            continue;
        }

        const auto code = *++p;

        if (code == '\\')
            result += "\\";
        else if (code == 't')
            result += "\t";
        else if (code == 'n')
            result += "\n";
        else if (code == 'r')
            result += "\r";
        else if (code == 'x')
        {
            const auto high = *++p;
            // A terminator in place of high stops here without advancing past it; either missing
            // digit refuses the text.
            const auto low = high == 0 ? 0 : *++p;

            if (low == 0)
                return false;

            result += juce::String::charToString (static_cast<juce::juce_wchar> (
                (juce::String::charToString (high) + juce::String::charToString (low)).getHexValue32()));
        }
        else
            return false;
    }

    return true;
}
} // namespace

juce::StringArray encodeInput (const Arrangement& song, const juce::String& userText)
{
    return { "E", song.name, juce::String (static_cast<int> (song.genre)), song.userName, userText,
             blocksText (song.blocks), lengthsText (song.lengths) };
}

juce::StringArray decodeInput (const juce::String& keyText)
{
    return { "D", keyText };
}

juce::StringArray outcomeOf (const juce::StringArray& input)
{
    // Any first field other than "E" is decoded as a key.
    return input[0] == "E" ? encodeOutcome (input) : decodeOutcome (input[1]);
}

juce::String formatRow (const Row& row)
{
    juce::StringArray fields;

    // Input fields come first, then outcome fields; escaping keeps a field's own tabs from
    // splitting it.
    for (const auto* list : { &row.input, &row.outcome })
        for (const auto& field : *list)
            fields.add (escaped (field));

    return fields.joinIntoString ("\t");
}

bool parseRow (const juce::String& line, Row& row)
{
    juce::StringArray fields;
    fields.addTokens (line, "\t", "");

    // The first field selects the row kind and how many leading fields are input.
    const auto inputFields = fields[0] == "E" ? encodeFields : fields[0] == "D" ? decodeFields : 0;

    // An unknown kind, or a row with no outcome field after its input, is refused.
    if (inputFields == 0 || fields.size() <= inputFields)
        return false;

    // row is cleared before filling; a later false return leaves it partly filled.
    row = {};

    for (int i = 0; i < fields.size(); ++i)
    {
        juce::String field;

        if (! unescaped (fields[i], field))
            return false;

        (i < inputFields ? row.input : row.outcome).add (field);
    }

    return true;
}
} // namespace ShareKeyTable
