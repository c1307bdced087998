// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Fuzzy.h"

#include <algorithm>

namespace Fuzzy
{
namespace
{
    constexpr double positionCost = 0.01;
    constexpr double pieceCost = 0.00001;

    // A single typed character cannot form a bigram; such a query ranks names
    // by how early the character occurs instead.
    double firstOccurrenceScore (juce::juce_wchar c, const juce::String& candidate)
    {
        const auto index = candidate.indexOfChar (c);
        return index < 0 ? 0.0 : 1.0 / (index + 1);
    }

    /** The bigrams of s as numbers, sorted; equal ones keep ascending positions.
        The same pieces, in the same order, as getNgrams gives, without a
        string per piece: ranking a long library scores many names per keystroke. */
    std::vector<Token::Piece> piecesOf (const juce::String& s)
    {
        std::vector<Token::Piece> pieces;
        auto p = s.getCharPointer();

        if (p.isEmpty())
            return pieces;

        auto previous = static_cast<juce::uint64> (p.getAndAdvance());

        for (int position = 0; ! p.isEmpty(); ++position)
        {
            const auto next = static_cast<juce::uint64> (p.getAndAdvance());
            pieces.push_back ({ (previous << 32) | next, position });
            previous = next;
        }

        std::stable_sort (pieces.begin(), pieces.end(),
                          [] (const Token::Piece& a, const Token::Piece& b) { return a.key < b.key; });
        return pieces;
    }

    double bigramScore (const std::vector<Token::Piece>& b, const juce::String& candidate)
    {
        const auto a = piecesOf (candidate);

        size_t i = 0, j = 0;
        int matched = 0, combined = 0, positions = 1;

        // Multiset intersection and union in one walk over the sorted lists;
        // a matched piece takes its position from the candidate.
        while (i < a.size() && j < b.size())
        {
            if (a[i].key == b[j].key)
            {
                ++matched;
                positions += a[i].position;
                ++i;
                ++j;
            }
            else if (a[i].key < b[j].key)
            {
                ++i;
            }
            else
            {
                ++j;
            }

            ++combined;
        }

        combined += static_cast<int> ((a.size() - i) + (b.size() - j));

        return matched - positionCost * positions - pieceCost * combined;
    }
} // namespace

std::vector<NGram> getNgrams (const juce::String& s, int n)
{
    std::vector<NGram> pieces;

    if (n <= 0)
        return pieces;

    auto start = s.getCharPointer();
    auto end = start;

    for (int i = 0; i < n; ++i, ++end)
        if (end.isEmpty())
            return pieces;

    for (int position = 0;; ++position)
    {
        pieces.push_back ({ juce::String (start, end), position });

        if (end.isEmpty())
            break;

        ++start;
        ++end;
    }

    std::stable_sort (pieces.begin(), pieces.end());
    return pieces;
}

double Token::getSimilarity (const juce::String& candidate)
{
    if (const auto cached = cache.find (candidate); cached != cache.end())
        return cached->second;

    if (! queryPiecesMade)
    {
        queryPieces = piecesOf (text);
        queryPiecesMade = true;
    }

    const auto score = text.length() == 1 ? firstOccurrenceScore (text[0], candidate)
                                          : bigramScore (queryPieces, candidate);

    cache.emplace (candidate, score);
    return score;
}
} // namespace Fuzzy
