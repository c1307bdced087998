#include "services/Fuzzy.h"

#include <algorithm>

namespace Fuzzy
{
namespace
{
    constexpr int pieceLength = 2;
    constexpr double positionCost = 0.01;
    constexpr double pieceCost = 0.00001;

    // A single typed character cannot form a bigram; such a query ranks names
    // by how early the character occurs instead.
    double firstOccurrenceScore (juce::juce_wchar c, const juce::String& candidate)
    {
        const auto index = candidate.indexOfChar (c);
        return index < 0 ? 0.0 : 1.0 / (index + 1);
    }

    double bigramScore (const juce::String& query, const juce::String& candidate)
    {
        const auto a = getNgrams (candidate, pieceLength);
        const auto b = getNgrams (query, pieceLength);

        size_t i = 0, j = 0;
        int matched = 0, combined = 0, positions = 1;

        // Multiset intersection and union in one walk over the sorted lists;
        // a matched piece takes its position from the candidate.
        while (i < a.size() && j < b.size())
        {
            const auto order = a[i].text.compare (b[j].text);

            if (order == 0)
            {
                ++matched;
                positions += a[i].position;
                ++i;
                ++j;
            }
            else if (order < 0)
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

    const auto score = text.length() == 1 ? firstOccurrenceScore (text[0], candidate)
                                          : bigramScore (text, candidate);

    cache.emplace (candidate, score);
    return score;
}
} // namespace Fuzzy
