// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArrangementXml.h"

#include "model/ForeignText.h"
#include "model/KeyDigits.h"
#include "model/SafeXml.h"
#include "model/Version.h"

#include <algorithm>

namespace ArrangementXml
{
namespace
{
    // A document of 32 blocks is a few kilobytes and three levels deep; a
    // longer one could not become a share key anyway.
    constexpr int maxTextLength = 65536;
    constexpr int maxDepth = 8;

    constexpr int barsWhenMissing = 8;

    // Far beyond every number read here, so that no digit string wraps into range.
    constexpr int saturation = 1000000;

    // Like the framework's integer reading (white space, a minus sign, the
    // leading digits, 0 when there are none), but saturating instead of wrapping.
    int leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        int value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min (value * 10 + static_cast<int> (*p - '0'), saturation);

        return negative ? -value : value;
    }

    // "&" cannot stand unescaped in an attribute, so "R&B" is written "RnB".
    juce::String genreText (Genre genre)
    {
        return juce::String (genreNames[genre]).replace ("&", "n");
    }

    bool genreFromText (const juce::String& text, Genre& result)
    {
        const auto name = text.replace ("RnB", "R&B");

        for (int i = 0; i < numGenres; ++i)
        {
            if (name == genreNames[i])
            {
                result = static_cast<Genre> (i);
                return true;
            }
        }

        return false;
    }

    bool typeFromText (const juce::String& code, Block::Type& result)
    {
        // The code is one ASCII letter: a wider character must not pass as its low byte.
        return code.length() == 1 && code[0] < 128 && typeFromCode (static_cast<char> (code[0]), result);
    }

    const juce::XmlElement* firstChildIgnoringCase (const juce::XmlElement& parent, const char* tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }

    Block::Height heightOf (const juce::XmlElement& element, Block::Type type)
    {
        if (! element.hasAttribute ("HeightL") || ! element.hasAttribute ("HeightR"))
            return Block::defaultHeight (type);

        // A share key carries 0 to 7; a model that thinks in tens should still get a usable shape.
        const auto clipped = [&element] (const char* name)
        { return std::clamp (leadingInteger (element.getStringAttribute (name)), 0, Block::Height::maximum); };

        return { clipped ("HeightL"), clipped ("HeightR") };
    }

    // Returns false, with blocks in any state, when there are none or more than fit.
    bool readBlocks (const juce::XmlElement& root, std::vector<Block>& blocks)
    {
        if (auto* list = firstChildIgnoringCase (root, "Blocks"))
        {
            for (auto* element : list->getChildIterator())
            {
                Block::Type type;

                if (! element->getTagName().equalsIgnoreCase ("Block")
                    || ! typeFromText (element->getStringAttribute ("Type"), type))
                    continue;

                // Cutting the row short would silently drop the end of the song.
                if (blocks.size() == static_cast<size_t> (Arrangement::maxBlocks))
                    return false;

                blocks.push_back ({ type, heightOf (*element, type) });
            }
        }

        return ! blocks.empty();
    }

    std::vector<Length> readLengths (const juce::XmlElement& root)
    {
        std::vector<Length> lengths (Block::numTypes, Length::Eight);

        if (auto* list = firstChildIgnoringCase (root, "Types"))
        {
            for (auto* element : list->getChildIterator())
            {
                Block::Type type;
                Length length;
                const auto bars = element->hasAttribute ("Length") ? leadingInteger (element->getStringAttribute ("Length"))
                                                                   : barsWhenMissing;

                if (typeFromText (element->getTagName(), type) && lengthFromBars (bars, length))
                    lengths[static_cast<size_t> (type)] = length;
            }
        }

        return lengths;
    }

    /** The arrangement that trimmed text describes, with its key made, or
        nullptr when the text is refused. */
    std::unique_ptr<Arrangement> parse (const juce::String& text)
    {
        const auto root = SafeXml::parse (text, maxTextLength, maxDepth);

        // Exactly "Arrangement": hasTagName would also accept a namespace prefix.
        if (root == nullptr || root->getTagName() != "Arrangement")
            return {};

        Genre genre;
        std::vector<Block> blocks;

        if (! genreFromText (root->getStringAttribute ("Genre"), genre) || ! readBlocks (*root, blocks))
            return {};

        // "$" separates the fields of a key; a name that held one would make every key of it unreadable.
        const auto name = root->getStringAttribute ("Name").removeCharacters (Encryption::SEPERATOR);

        auto song = std::make_unique<Arrangement> (name, genre, std::vector<Block::Type> {}, readLengths (*root));
        song->blocks = std::move (blocks);

        // A key spells the user text in letters, digits and spaces only, as the export page takes it.
        song->userName = root->getStringAttribute ("UserName").retainCharacters (Encryption::BASE_TEXT);

        // What cannot travel whole as a key (a name or user text too long for
        // one) is refused rather than loaded with its texts cut short.
        if (! song->fitsInAKey() || song->encrypt()->invalid)
            return {};

        // The song is the one its key gives back: a key reads every "_" of the
        // name as a space, and holds the user text as a number, which has no
        // leading zeros.
        const auto key = *song->encrypted;

        if (song->decrypt (key) != KeyDigits::ok)
            return {};

        return song;
    }
} // namespace

std::unique_ptr<juce::XmlElement> createDocument (const Arrangement& song, double bpm,
                                                  const juce::StringArray& blockNames)
{
    jassert (isValidGenre (static_cast<int> (song.genre)));

    auto root = std::make_unique<juce::XmlElement> ("Arrangement");
    root->setAttribute ("Version", programVersion);
    root->setAttribute ("Genre", genreText (song.genre));
    root->setAttribute ("Name", song.name);
    root->setAttribute ("UserName", song.userName);
    root->setAttribute ("BPM", bpm);

    auto* blocks = root->createNewChildElement ("Blocks");

    for (size_t i = 0; i < song.blocks.size(); ++i)
    {
        const auto& block = song.blocks[i];
        const auto index = static_cast<int> (i);

        auto* element = blocks->createNewChildElement ("Block");
        element->setAttribute ("Type", Block::internalTypeNames[block.type]);
        element->setAttribute ("Name", index < blockNames.size() ? blockNames[index]
                                                                 : juce::String (genreBlockNames[song.genre][block.type]));
        element->setAttribute ("HeightL", block.height.left);
        element->setAttribute ("HeightR", block.height.right);
    }

    auto* types = root->createNewChildElement ("Types");

    for (int t = 0; t < Block::numTypes; ++t)
    {
        const auto type = static_cast<Block::Type> (t);
        types->createNewChildElement (Block::internalTypeNames[type])->setAttribute ("Length", song.barsOf (type));
    }

    return root;
}

juce::String write (const Arrangement& song, double bpm, const juce::StringArray& blockNames)
{
    return createDocument (song, bpm, blockNames)->toString();
}

bool read (const juce::String& text, Arrangement& target)
{
    // Clipboard text comes as the other program wrote it: trimming text with
    // a character cut short at its end would read past it.
    auto song = parse (ForeignText::repaired (text).trim());

    if (song == nullptr)
        return false;

    std::swap (target.encrypted, song->encrypted);

    {
        // Swaps only: the old content goes with song, after the lock is released.
        const SpinLock::ScopedLockType sl (target.lock);
        target.blocks.swap (song->blocks);
        target.lengths.swap (song->lengths);
        target.name.swapWith (song->name);
        target.userName.swapWith (song->userName);
        target.genre = song->genre;

        // Like a decoded key, a freshly read arrangement starts unmodified.
        target.modified = false;
    }

    return true;
}

juce::String toKeyFieldText (const juce::String& clipboardText)
{
    const auto text = ForeignText::repaired (clipboardText).trim();

    if (const auto song = parse (text))
        return song->encrypted->key;

    return text;
}
} // namespace ArrangementXml
