// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/HomeBar.h"

#include "editor/Fonts.h"
#include "editor/Paths.h"
#include "services/Callbacks.h"
#include "services/Fuzzy.h"

#include "BinaryData.h"

#include <algorithm>
#include <numeric>

namespace Components
{
namespace
{
    // The drawable is built from the embedded SVG anew on each call.
    std::unique_ptr<juce::Drawable> guideIcon()
    {
        return juce::Drawable::createFromImageData (BinaryData::guide_svg, static_cast<size_t> (BinaryData::guide_svgSize));
    }
} // namespace

// showMenu defaults to an asynchronous popup whose done callback receives the chosen item's id.
HomeBar::HomeBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse)
    : TopBarBase (stateToUse, confirmationWindowToUse, dawInfoToUse),
      genreBox (stateToUse, Paths::left_carrot(), Paths::right_carrot()),
      arrangementBox (stateToUse, Paths::minus(), Paths::plus()),
      showMenu ([] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
                { menu.showMenuAsync (options, std::move (done)); })
{
    setupBtn (arrangementButton, "Arrangement");
    setupBtn (importButton, "Import");
    setupBtn (shareButton, "Share");
    addAndMakeVisible (genreBox);
    addAndMakeVisible (arrangementBox);
    addAndMakeVisible (guideButton);

    arrangementButton.onClick = [this] { showArrangementMenu(); };

    auto& box = arrangementBox;
    // Typing into the arrangement box searches the rows, and at most 25 rows show at once.
    box.typeToSearch = true;
    box.maxRows = 25;
    // Opening either box closes the other, so at most one list is open at a time.
    box.onOpen = [this]
    {
        genreBox.close(); // closing runs the genre box's onClose

        // What another program saved, renamed or deleted since is listed too.
        state.global->refreshLibraryFromDisk();
    };
    // Closing the list rebuilds the rows from the library, undoing the order a search left.
    box.onClose = [this] { receiveUpdate(); };
    box.onTextChanged = [this] (const juce::String& text) { search (text); };
    // When the text editor appears, the list opens with no selection and scrolls to its top, so a
    // search starts fresh.
    box.onEditorShow = [this]
    {
        auto& b = arrangementBox;

        if (! b.isOpen())
            b.open();

        b.selectedIndex = -1;
        b.menu.deselectAllRows();
        b.menu.scrollToEnsureRowIsOnscreen (0);
    };
    // Return loads the first row, which after a search is the best match.
    box.onReturn = [this] (const juce::String&)
    {
        arrangementBox.selectedIndex = 0;
        arrangementBox.refresh();
        loadSelectedRow();
    };
    box.onChange = [this] { loadSelectedRow(); };
    box.getNumItems = [this] { return static_cast<int> (rows.size()); };
    // Index -1, no row, shows the name of the song that plays.
    box.getItemText = [this] (int i) { return i < 0 ? state.global->current.name : rowName (i); };
    // Indices past the end get an empty subtext.
    box.getItemSubText = [this] (int i)
    {
        if (i < 0)
            return state.global->current.name;

        if (i >= static_cast<int> (rows.size()))
            return juce::String();

        // Worked out when the rows were built, not at every paint of the list.
        return formatDuration (rows[static_cast<size_t> (i)].length, dawInfo.bpm.load(), dawInfo.meter.load().quarterNotesPerBar());
    };
    box.previousButton.onClick = [this] { step (false); };
    box.nextButton.onClick = [this] { step (true); };

    genreBox.onOpen = [this] { arrangementBox.close(); };
    // An index that isValidGenre rejects gets empty text.
    genreBox.getNumItems = [] { return numGenres; };
    genreBox.getItemText = [] (int i) { return isValidGenre (i) ? juce::String (genreNames[static_cast<Genre> (i)]) : juce::String(); };
    genreBox.onChange = [this] { changeGenre(); };

    setUpGuideButton();
    // receiveUpdate fills both boxes once; after setupCallbacks each arrangement callback does it
    // again.
    receiveUpdate();
    setupCallbacks();
}

HomeBar::~HomeBar() = default;

void HomeBar::setupCallbacks()
{
    // Every trigger of the arrangement callback, including the one load sends through changed,
    // rebuilds the rows.
    state.global->callbacks.add (Callbacks::Global::arrangement, &callbackScope, [this] { receiveUpdate(); });
}

HomeBar::GuideButton::GuideButton() : SVGButton (guideIcon()) {}

// A Ctrl-left click shows the pressed look and calls onRightClick instead of the button's normal
// press.
void HomeBar::GuideButton::mouseDown (const juce::MouseEvent& e)
{
    // Control with the left button is a menu click on macOS only; here it is one everywhere.
    if (e.mods.isCtrlDown() && ! e.mods.isPopupMenu())
    {
        buttonState = pressedByMenuClick;
        repaint();

        if (onRightClick)
            onRightClick();

        return;
    }

    SVGButton::mouseDown (e);
}

//==============================================================================
void HomeBar::resized()
{
    const auto s = scale();
    // Rows are 22 units tall at every scale; maxRows is set back to 25 on each layout.
    const auto rowHeight = static_cast<int> (22.0f * s);
    arrangementBox.rowHeight = rowHeight;
    arrangementBox.maxRows = 25;
    genreBox.rowHeight = rowHeight;

    const auto w = getWidth(), h = getHeight();
    const auto m = static_cast<int> (24.0f * s);
    // unit is 2.5 times the row height m: at scale 1, m = 24 and unit = 60.
    const auto unit = static_cast<int> (static_cast<float> (m) * 2.5f);
    const auto gap = 8.0f * s;
    // y centres the m-tall row in the bar.
    const auto y = (h - m) / 2;

    // Every width comes out of what is left of the bar, and never goes below it.
    auto remaining = w;
    // take clamps each width to what remains, so a narrow bar squeezes the last items to zero
    // width instead of overflowing.
    auto take = [&remaining] (int width)
    {
        const auto taken = juce::jlimit (0, remaining, width);
        remaining -= taken;
        return taken;
    };
    // place puts c at the first free x, which is w minus what remains.
    auto place = [&] (juce::Component& c, int width)
    {
        const auto x = w - remaining;
        c.setBounds (x, y, take (width), m);
    };

    // The genre box keeps its width and slides left when the bar is narrow: with w = 200 and m =
    // 24, g = 200 and x = (200 - 240) / 2 = -20.
    const auto g = juce::jmin (10 * m, w);
    genreBox.setBounds ((g - 10 * m) / 2, y, 10 * m, m);
    remaining = w - g;

    take (static_cast<int> (2.0f * gap));
    place (arrangementBox, 12 * m);
    take (static_cast<int> (gap));
    // At scale 1 the Arrangement button is 96 wide, Import 60 and Share 54.
    place (arrangementButton, static_cast<int> (static_cast<float> (unit) * 1.6f));
    take (static_cast<int> (gap));
    place (importButton, unit);
    take (static_cast<int> (gap));
    place (shareButton, static_cast<int> (unit * 0.9));
    take (static_cast<int> (gap));
    place (guideButton, m);

    updateButtonColors (guideButton, state);
}

void HomeBar::paintOverChildren (juce::Graphics& g)
{
    // The marker is drawn only for a modified arrangement.
    if (! state.global->current.modified)
        return;

    const auto box = arrangementBox.getBounds();
    g.setColour (colour (1));
    g.setFont (Fonts::regular().withHeight (20.0f * scale()));
    // The asterisk is placed in the box's top right, leaving 1.1 box heights free at its right;
    // jmax keeps the width at zero for narrower boxes.
    g.drawText ("*", box.withWidth (juce::jmax (box.getWidth() - static_cast<int> (1.1f * static_cast<float> (box.getHeight())), 0)),
                juce::Justification::topRight, true);
}

//==============================================================================
juce::String HomeBar::rowName (int i) const
{
    // An index outside the rows gives an empty name.
    if (i < 0 || i >= static_cast<int> (rows.size()))
        return {};

    return Global::State::displayName (rows[static_cast<size_t> (i)]);
}

juce::String HomeBar::formatDuration (int bars, double bpm, double quarterNotesPerBar)
{
    if (bars < 0)
        return {};

    // A bpm that is zero, negative or NaN falls back to DawInfo::defaultBpm; the negated
    // comparison is what catches NaN.
    if (! (bpm > 0.0))
        bpm = DawInfo::defaultBpm;

    // Seconds are bars times 60 times quarter notes per bar over bpm, truncated: 100 bars of 4 at
    // 120 bpm give 200 seconds, shown "3:20", and 65 seconds show as "1:05".
    const auto t = static_cast<int> (bars * 60.0 * quarterNotesPerBar / bpm);
    const auto seconds = t % 60;
    return juce::String (t / 60) + ":" + (seconds < 10 ? "0" : "") + juce::String (seconds);
}

// A modified song, or one whose key equals the genre's default or empty arrangement, is never a
// library row.
bool HomeBar::currentIsLibraryRow() const
{
    const auto& current = state.global->current;

    if (current.modified)
        return false;

    const auto genre = state.global->genre;
    // Both sides of each comparison are encrypted with ownUserName, so only the songs are
    // compared.
    const auto key = current.encryptRAW (Arrangement::ownUserName);

    return key != Arrangements::getDefaultArrangement (genre).encryptRAW (Arrangement::ownUserName)
        && key != Arrangements::getEmptyArrangement (genre).encryptRAW (Arrangement::ownUserName);
}

int HomeBar::findCurrentRow() const
{
    const auto& current = state.global->current;

    if (! currentIsLibraryRow())
        return -1;

    // A row of the same name may hold another song (a collaborator's project,
    // an import): only the song itself, whoever's key it came from, is the row.
    const auto song = current.encryptRAW ({});

    // Rows of another name are skipped before any of them is decrypted.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (Global::State::displayName (rows[i]) != current.name)
            continue;

        // Each candidate is decrypted into a copy of the current arrangement; a result of 0 counts
        // as success, and it is encrypted again without a name to compare with song.
        Arrangement stored (current);

        if (stored.decrypt (rows[i]) == 0 && stored.encryptRAW ({}) == song)
            return static_cast<int> (i);
    }

    return -1;
}

void HomeBar::receiveUpdate()
{
    auto& global = state.global.get();
    const auto g = static_cast<int> (global.genre);

    // The genre box is changed only when it shows another genre.
    if (isValidGenre (g) && genreBox.selectedIndex != g)
    {
        genreBox.selectedIndex = g;
        genreBox.refresh();
    }

    // In length order; each row's length is worked out once, not at each comparison.
    rows = global.library;

    for (auto& row : rows)
        row.calculateLength();

    // stable_sort keeps the library's order among rows of equal length.
    std::stable_sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.length < b.length; });

    // The box names the song that plays: its row, or the song's own name when
    // it is none (the row selected before would name another song).
    auto& box = arrangementBox;
    // selectedIndex becomes -1 when the playing song is no row.
    box.selectedIndex = findCurrentRow();

    if (box.selectedIndex < 0)
    {
        box.menu.deselectAllRows();
        // The label is set without notification, so no listener runs a load.
        box.label.setText (global.current.name, juce::dontSendNotification);
    }

    genreBox.refresh();
    box.refresh();
    repaint(); // the marker
}

void HomeBar::search (const juce::String& text)
{
    // Each row's sort key is worked out once; the sort itself may reorder equals.
    std::vector<size_t> order (rows.size());
    // order starts as 0 to n - 1; sorting it and then copying rows in that order reorders rows
    // once.
    std::iota (order.begin(), order.end(), size_t { 0 });

    // With no search text, rows go in the order String::compare gives their display names.
    if (text.isEmpty())
    {
        juce::StringArray names;

        for (const auto& row : rows)
            names.add (Global::State::displayName (row));

        std::sort (order.begin(), order.end(), [&names] (size_t a, size_t b)
                   { return names[static_cast<int> (a)].compare (names[static_cast<int> (b)]) < 0; });
    }
    else
    {
        // Query and names are both uppercased, so matching ignores case; the highest similarity
        // comes first.
        const auto query = text.toUpperCase();
        Fuzzy::Token token (query);
        std::vector<double> scores;

        for (const auto& row : rows)
            scores.push_back (token.getSimilarity (Global::State::displayName (row).toUpperCase()));

        std::sort (order.begin(), order.end(), [&scores] (size_t a, size_t b) { return scores[a] > scores[b]; });
    }

    std::vector<EncryptedArrangement> sorted;
    sorted.reserve (rows.size());

    for (const auto i : order)
        sorted.push_back (rows[i]);

    rows = std::move (sorted);
    // The list's content is refreshed; the selected index is left as it was.
    arrangementBox.menu.updateContent();
    arrangementBox.menu.repaint();
}

//==============================================================================
void HomeBar::load (const EncryptedArrangement& row)
{
    // After setArrangement the arrangement callback fires, so every listener, this bar included,
    // updates.
    state.setArrangement (row);
    changed();
}

void HomeBar::changed()
{
    state.global->callbacks.trigger (Callbacks::Global::arrangement);
}

void HomeBar::unlessChangesWouldBeLost (std::function<void()> action)
{
    // An unmodified arrangement runs the action at once, with no question.
    if (! state.global->current.modified)
    {
        action();
        return;
    }

    // The action is captured by value and runs only if the bar still exists when the user
    // confirms.
    confirmationWindow.open (unsavedChangesMessage, [safe = juce::Component::SafePointer<HomeBar> (this), action]
    {
        if (safe != nullptr)
            action();
    });
}

void HomeBar::loadSelectedRow()
{
    const auto i = arrangementBox.selectedIndex;

    // An out-of-range selection, such as -1 or any index with no rows, loads nothing.
    if (i < 0 || i >= static_cast<int> (rows.size()))
        return;

    // The row itself, not its index: another editor may rebuild the rows
    // while the question is open.
    unlessChangesWouldBeLost ([this, row = rows[static_cast<size_t> (i)]] { load (row); });
}

void HomeBar::step (bool forward)
{
    if (state.global->current.modified)
    {
        // After confirmation the modified flag is cleared, so the repeated step goes straight
        // through instead of asking again.
        confirmationWindow.open (unsavedChangesMessage, [safe = juce::Component::SafePointer<HomeBar> (this), forward]
        {
            if (safe == nullptr)
                return;

            safe->state.global->current.modified = false;
            safe->step (forward);
        });
        return;
    }

    state.global->refreshLibraryFromDisk();

    auto& box = arrangementBox;
    const auto n = static_cast<int> (rows.size());

    if (forward)
    {
        // Forward wraps to the first row: with n = 5, index 4 gives j = 5, so 0; from -1 it goes
        // to 0.
        const auto j = box.selectedIndex + 1;
        box.selectedIndex = j < n ? j : 0;
    }
    else
    {
        // Backward from 0 or -1 wraps to the last row: with n = 5, j = 5 gives 4; with no rows the
        // index becomes -1 and loadSelectedRow ignores it.
        const auto j = box.selectedIndex < 1 ? n : box.selectedIndex;
        box.selectedIndex = j - 1;
    }

    box.refresh();
    loadSelectedRow();
}

void HomeBar::changeGenre()
{
    const auto g = genreBox.selectedIndex;

    // An index isValidGenre rejects leaves the genre unchanged.
    if (isValidGenre (g))
        state.setGenre (static_cast<Genre> (g));
}
} // namespace Components
