/*
 * Suggests names for a mistyped one. editDistance is a case-insensitive Levenshtein distance kept
 * in a single row. nearestNames keeps candidates within a limit set by the typed length, or those
 * containing the typed text, and suggestionText wraps the nearest three in a hint.
 */
#include "corvel/NameMatch.h"

#include <algorithm>
#include <vector>

namespace nv::corvel::cli
{
    int editDistance (const juce::String& a, const juce::String& b)
    {
        const auto x = a.toLowerCase(), y = b.toLowerCase();
        const auto m = x.length(), n = y.length();
        std::vector<int> row (static_cast<size_t> (n + 1));

        for (int j = 0; j <= n; ++j)
            row[static_cast<size_t> (j)] = j;

        for (int i = 1; i <= m; ++i)
        {
            // diagonal holds the previous row's value at j - 1 before it is overwritten, which
            // lets one row stand in for the whole table. "Preset" against "presets" gives 1.
            auto diagonal = row[0];
            row[0] = i;

            for (int j = 1; j <= n; ++j)
            {
                const auto above = row[static_cast<size_t> (j)];
                const auto cost = x[i - 1] == y[j - 1] ? 0 : 1;
                row[static_cast<size_t> (j)] = std::min ({ above + 1, row[static_cast<size_t> (j - 1)] + 1, diagonal + cost });
                diagonal = above;
            }
        }

        return row[static_cast<size_t> (n)];
    }

    juce::StringArray nearestNames (const juce::String& typed, const juce::StringArray& candidates)
    {
        // A third of the name may be wrong, at least two letters: enough for typos, not for unrelated words.
        const auto limit = std::max (2, typed.length() / 3);
        std::vector<std::pair<int, juce::String>> close;

        // Containment also qualifies for three or more letters, so "hall" finds "Big Hall"
        // whatever the distance.
        for (const auto& c : candidates)
            if (const auto d = editDistance (typed, c); d <= limit || (typed.length() >= 3 && c.containsIgnoreCase (typed)))
                close.emplace_back (d, c);

        // The sort is stable, so candidates at equal distance keep their input order. Duplicates
        // are skipped while the three places fill.
        std::stable_sort (close.begin(), close.end(), [] (const auto& p, const auto& q) { return p.first < q.first; });
        juce::StringArray names;

        for (const auto& [d, c] : close)
            if (names.size() < 3)
                names.addIfNotAlreadyThere (c);

        return names;
    }

    juce::String suggestionText (const juce::String& typed, const juce::StringArray& candidates)
    {
        const auto names = nearestNames (typed, candidates);
        return names.isEmpty() ? juce::String() : " (did you mean " + names.joinIntoString (", ") + "?)";
    }
}
