// SPDX-License-Identifier: GPL-3.0-or-later
// The arrangement browser's search: one character typed into the search field
// of the arrangement box, up to a list re-sorted by the fuzzy score and painted
// again, over a library of 1,064 names.

#include "editor/LookAndFeel.h"
#include "editor/Paths.h"
#include "editor/bars/ComboBox.h"
#include "model/Arrangement.h"
#include "services/Fuzzy.h"

#include "LibraryNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

namespace
{
constexpr size_t numRows = 1064;

/** The browser's arrangement box with its owner: rows in display order and
    their names upper-cased once per rebuild of the rows, since the score is
    taken between upper-cased texts. */
struct Browser
{
    Browser()
    {
        const auto names = libraryNames (numRows);

        for (const auto& name : names)
            rows.push_back ({ name, name.toUpperCase(), 0.0 });

        const auto s = static_cast<double> (state.global->getScale());
        combo.setLookAndFeel (&lookAndFeel);
        combo.setBounds (0, 0, static_cast<int> (12 * 24 * s), static_cast<int> (24 * s));
        combo.rowHeight = static_cast<int> (22 * s);
        combo.maxRows = 25;
        combo.typeToSearch = true;
        combo.getNumItems = [this] { return static_cast<int> (rows.size()); };
        combo.getItemText = [this] (int i) { return i < 0 ? juce::String() : rows[static_cast<size_t> (i)].name; };
        combo.getItemSubText = [] (int) { return juce::String ("2:08"); };
        combo.onTextChanged = [this] (const juce::String& text) { search (text); };

        // The list as open on screen: as wide as the box, 25 rows high.
        combo.menu.setLookAndFeel (&lookAndFeel);
        combo.menu.setRowHeight (combo.rowHeight);
        combo.menu.setBounds (0, 0, combo.getWidth(), combo.rowHeight * combo.maxRows);
        combo.menu.updateContent();
        image = juce::Image (juce::Image::ARGB, combo.menu.getWidth(), combo.menu.getHeight(), true);
    }

    ~Browser()
    {
        combo.menu.setLookAndFeel (nullptr);
        combo.setLookAndFeel (nullptr);
    }

    // Each row is scored once by a fresh token, then the rows are ordered by
    // their scores; the list shows the best first.
    void search (const juce::String& text)
    {
        const auto query = text.toUpperCase();
        Fuzzy::Token token (query);

        for (auto& row : rows)
            row.score = token.getSimilarity (row.upper);

        std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.score > b.score; });
        combo.menu.updateContent();
        combo.menu.scrollToEnsureRowIsOnscreen (0);
    }

    void paintList()
    {
        juce::Graphics g (image);
        combo.menu.paintEntireComponent (g, true);
    }

    struct Row
    {
        juce::String name, upper;
        double score;
    };

    State state;
    LookAndFeel lookAndFeel { state };
    Components::CustomComboBox combo { state, Paths::minus(), Paths::plus() };
    std::vector<Row> rows;
    juce::Image image;
};

// Type "summe", then per iteration one more character: the filter, the
// owner's ranking of all rows and a full paint of the visible list.
void ComboBoxTypeOneCharacter (benchmark::State& state)
{
    Browser browser;
    auto& combo = browser.combo;
    combo.keyPressed (juce::KeyPress (0, {}, 's'));
    auto* field = combo.getSearchField();

    if (field == nullptr)
    {
        state.SkipWithError ("no search field");
        return;
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        field->setText ("summe", false);
        field->moveCaretToEnd();
        state.ResumeTiming();

        // A typed key reaches the field, whose change the box hands to its owner.
        field->keyPressed (juce::KeyPress (0, {}, 'r'));
        combo.textEditorTextChanged (*field);
        browser.paintList();
    }

    state.counters["rows"] = static_cast<double> (browser.rows.size());
    state.SetLabel (("first: " + browser.rows.front().name).toStdString());
}

// The owner's ranking alone: what the fuzzy score costs of the whole.
void ComboBoxRankOnly (benchmark::State& state)
{
    Browser browser;

    for (auto _ : state)
        browser.search ("summer");
}

// The paint alone, to read the search against.
void ComboBoxPaintOpenList (benchmark::State& state)
{
    Browser browser;

    for (auto _ : state)
        browser.paintList();
}
} // namespace

BENCHMARK (ComboBoxTypeOneCharacter)->Unit (benchmark::kMicrosecond);
BENCHMARK (ComboBoxRankOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (ComboBoxPaintOpenList)->Unit (benchmark::kMicrosecond);
