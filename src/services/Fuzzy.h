// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// Bigram scoring for the arrangement browser: the text the user types is
// matched against every name, and the names are sorted by the score.

namespace Fuzzy
{
/** One piece of a string and the index (in characters) of its first character.
    Pieces are ordered by text alone, character code by character code. */
struct NGram
{
    juce::String text;
    int position = 0;

    bool operator< (const NGram& other) const noexcept { return text.compare (other.text) < 0; }
};

/** The pieces of n characters of s, sorted by text; pieces with equal text
    keep ascending positions. A string shorter than n has none. */
std::vector<NGram> getNgrams (const juce::String& s, int n);

/** A query. It lives for one search and keeps the score of every candidate
    it has seen, so that a sort, which compares each name many times, scores
    each name once. Scoring is case-sensitive: callers upper-case both sides. */
struct Token
{
    /** The token refers to text, which must outlive it. */
    explicit Token (const juce::String& textToMatch) : text (textToMatch) {}
    Token (juce::String&&) = delete;

    /** The score of candidate against text; larger is better. */
    double getSimilarity (const juce::String& candidate);

    const juce::String& text;
    std::map<juce::String, double> cache;

    /** A bigram as one number: its two character codes, the first in the high
        half, so that numbers order as the texts do. */
    struct Piece
    {
        juce::uint64 key;
        int position;
    };

private:
    /** The query's bigrams, sorted; made on the first call. */
    std::vector<Piece> queryPieces;
    bool queryPiecesMade = false;
};
} // namespace Fuzzy
