// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzChecks.h"

#include "FuzzTarget.h"

#include "model/KeyDigits.h"

namespace FuzzChecks
{
// Starts from the default Ambient arrangement and changes its name, user text, the heights of
// block 2 and the modified flag, so a read that leaves any of these as they were shows in the
// targets' checks.
Arrangement readingTarget()
{
    auto target = Arrangements::getDefaultArrangement (Genre::Ambient);
    target.name = "Before";
    target.userName = "Someone";
    target.blocks[2].height = { 0, 7 };
    target.modified = true;
    return target;
}

void checkConforming (const Arrangement& a)
{
    FUZZ_CHECK (isValidGenre (static_cast<int> (a.genre)));
    FUZZ_CHECK (! a.blocks.empty());
    FUZZ_CHECK (a.blocks.size() <= static_cast<size_t> (Arrangement::maxBlocks));
    FUZZ_CHECK (a.lengths.size() == static_cast<size_t> (Block::numTypes));

    for (const auto& block : a.blocks)
    {
        FUZZ_CHECK (isValidType (static_cast<int> (block.type)));
        FUZZ_CHECK (block.height.left >= 0 && block.height.left <= 7);
        FUZZ_CHECK (block.height.right >= 0 && block.height.right <= 7);
    }

    for (auto length : a.lengths)
        FUZZ_CHECK (isValidLength (static_cast<int> (length)));

    FUZZ_CHECK (a.encrypted != nullptr);
}

void checkDecodesTo (const juce::String& key, const Arrangement& a)
{
    // A key longer than Encryption::maxKeyLength fails before any decoding.
    FUZZ_CHECK (key.length() <= Encryption::maxKeyLength);

    // Decodes into an empty arrangement of another genre, so a matching genre, blocks and lengths
    // must come from the key.
    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    FUZZ_CHECK (decoded.decrypt (EncryptedArrangement (key)) == KeyDigits::ok);
    checkConforming (decoded);

    FUZZ_CHECK (decoded.genre == a.genre);
    FUZZ_CHECK (decoded.blocks == a.blocks);
    FUZZ_CHECK (decoded.lengths == a.lengths);

    // A key holds the texts whole only when the arrangement fits; otherwise each decoded text must
    // be a start of the original, an empty one included.
    if (a.fitsInAKey())
    {
        FUZZ_CHECK (decoded.name == a.name);
        FUZZ_CHECK (decoded.userName == a.userName);
    }
    else
    {
        FUZZ_CHECK (a.name.startsWith (decoded.name));
        FUZZ_CHECK (a.userName.startsWith (decoded.userName));
    }
}

void checkKeyRoundTrip (const Arrangement& a)
{
    checkDecodesTo (a.encryptRAW (Arrangement::ownUserName), a);
}
} // namespace FuzzChecks
