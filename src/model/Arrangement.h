// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"
#include "model/EncryptedArrangement.h"
#include "model/SpinLock.h"

#include <memory>
#include <vector>

/** One song structure: name, genre, the author's text, the block row and one
    length per block type, with its share key cached beside it.

    The audio thread copies blocks and lengths of the current arrangement while
    the editor changes them: every change of blocks or lengths happens under
    lock, and the destructor sets destroyed under lock before anything is freed.
    Reads on the message thread, where the only writer lives, need no lock; so
    the methods here never take it except to write (the lock is not recursive)
    and in encryptRAWLocked, for the host's own threads.
*/
class Arrangement
{
public:
    static constexpr int maxBlocks = 32;

    /** The user text that stands for this arrangement's own userName in encryptRAW. */
    static const juce::String ownUserName;

    Arrangement (const juce::String& name, Genre genre,
                 const std::vector<Block::Type>& types, const std::vector<Length>& lengths);
    Arrangement (const Arrangement& other);
    Arrangement& operator= (const Arrangement&) = delete;
    ~Arrangement();

    /** The share key of this arrangement, with userText ("@!" for userName) in
        its user field. It is never longer than a key may be: a user text (or
        else a name) too long for that is shortened. */
    juce::String encryptRAW (juce::String userText) const;

    /** False when encryptRAW ("@!") has to shorten the texts to stay within the length of a key. */
    bool fitsInAKey() const;

    /** encryptRAW for a thread other than the message thread (a host saving its
        project): the content is copied under the lock first. */
    juce::String encryptRAWLocked (juce::String userText) const;

    /** Sets the genre, under the lock (threads that save read it there); a
        change of genre marks the arrangement modified. */
    void setGenre (Genre newGenre);

    /** Refreshes the cached key from the current content and returns it (still owned here). */
    EncryptedArrangement* encrypt();

    /** Replaces the content with what key holds. Returns 0 on success; 1 when the
        key is invalid or does not describe a conforming arrangement (a digit out
        of range, a genre outside the six, more than 32 blocks, not exactly eight
        lengths); 2 when a list is empty. On failure nothing here changes. */
    int decrypt (const EncryptedArrangement& key);

    /** Pairs a flat left, right, left, right ... list into heights; a trailing odd value is dropped. */
    std::vector<Block::Height> rawToHeights (const std::vector<int>& raw) const;

    /** Bars of one block of the given type. */
    int barsOf (Block::Type type) const;

    /** Total length of the block row in bars. */
    int totalBars() const;

    //==============================================================================
    // The edits of the block row and the lengths. Each makes its change under
    // the lock and marks the arrangement modified when something changed (and
    // returns whether it did). Nothing is allocated or freed while the lock is
    // held: the audio thread waits on it.

    /** Inserts a block of type, with its default heights, before position index
        (limited to the row); refused when the row already holds maxBlocks. */
    bool insertBlock (Block::Type type, int index);

    /** Removes block index; refused for the last block of the row. */
    bool removeBlock (int index);

    /** Moves block from so that it ends up at position to (both 0..size - 1). */
    bool moveBlock (int from, int to);

    /** Gives block index another type, with that type's default heights. */
    bool setBlockType (int index, Block::Type type);

    /** Sets the two wall heights of block index. */
    bool setBlockHeights (int index, Block::Height heights);

    /** Sets the length every block of type has. */
    bool setLength (Block::Type type, Length length);

    juce::String name;
    Genre genre = Genre::PopRockDisco;
    juce::String userName;
    std::vector<Block> blocks;
    std::vector<Length> lengths;
    std::unique_ptr<EncryptedArrangement> encrypted;
    bool modified = false;
    mutable SpinLock lock;
    bool destroyed = false;
};

namespace Arrangements
{
/** The thirteen-block arrangement every new session starts with. */
Arrangement getDefaultArrangement (Genre genre);

/** A single Chorus block with the default lengths. */
Arrangement getEmptyArrangement (Genre genre);

/** The 64 arrangements that ship with the program, built once on first use. */
const std::vector<Arrangement>& getIncludedArrangements();
} // namespace Arrangements
