// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/bars/ComboBox.h"
#include "editor/bars/TopBarBase.h"
#include "services/GuideRenderer.h"

#include <functional>
#include <memory>
#include <vector>

namespace Components
{
/** The page bar of the home page: the genre, a searchable browser of the
    arrangement library with each row's duration at this instance's tempo,
    the "Arrangement" menu (save, rename, new, delete), the buttons to the
    import and export pages and the guide-track button.

    The library itself lives in Global::State; the bar keeps a sorted copy
    of it for its list and rebuilds it whenever any editor of the process
    says the arrangement changed. Whatever would replace unsaved changes of
    the current arrangement asks first. */
class HomeBar : public TopBarBase
{
public:
    HomeBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse);
    ~HomeBar() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** Rebuilds the rows from the library, in length order, and selects the
        current arrangement's row when it is one; else the box shows the
        current arrangement's own name with no row selected. */
    void receiveUpdate();

    /** The rows ranked for a search text: by name when it is empty, else by
        fuzzy similarity, ignoring case. Every row stays. */
    void search (const juce::String& text);

    /** Loads the row the arrangement box has selected (asking first when the
        current arrangement has unsaved changes). */
    void loadSelectedRow();

    /** The arrangement box's arrow buttons: the previous or next row, wrapping. */
    void step (bool forward);

    /** The genre box's choice becomes the arrangement's genre, as an undoable edit. */
    void changeGenre();

    /** The arrangement menu, built as the "Arrangement" button shows it. */
    juce::PopupMenu createArrangementMenu();
    void showArrangementMenu();

    /** The guide-track menu, as a right click on the guide button shows it:
        the styles, then saving the guide track to a file of the user's choice
        and revealing the last guide file. */
    juce::PopupMenu createGuideMenu();
    void showGuideMenu();

    /** A plain press on the guide button: the current arrangement, in the
        style of the "guide" setting, written into the cache folder and
        dragged into the host; a hint instead when it could not be written.
        A MIDI track is written at once; a WAV track on the renderer's
        thread, dragged when complete if the button is still held, else kept
        for the next press (which reuses it while nothing it is made of changed). */
    void exportAndDragGuideTrack();

    /** Whether a WAV guide track is being written for a press or a save. */
    bool isWritingGuideTrack() const noexcept { return guideRenderer.isRendering(); }

    /** Asks where to save the guide track (proposing the music folder and the
        name of an export made now) and writes it there whole, or not at all:
        a WAV track on the renderer's thread. */
    void saveGuideTrack();

    /** Shows the last guide file in the system's file browser. */
    void revealGuideTrack();

    /** The guide file this bar last exported or saved, while it still exists. */
    juce::File lastGuideFile() const;

    // The arrangement menu's flows.
    void saveCurrent();
    void saveCurrentAs();
    void renameCurrent();
    void newEmpty();
    void newDefault();
    void deleteCurrent();

    /** The name of row i. */
    juce::String rowName (int i) const;

    /** How long bars (of quarterNotesPerBar) last at bpm, as minutes:seconds
        ("2:08"); empty for a row that cannot be decoded. */
    static juce::String formatDuration (int bars, double bpm, double quarterNotesPerBar = 4.0);

    /** The menu's texts, and what the guide style menu writes into "guide". */
    static constexpr const char* unsavedChangesMessage = "Unsaved Changes Will Be Lost";
    static constexpr const char* emptyNameMessage = "Name cannot be empty!";
    static constexpr const char* saveGuideItem = "Save Guide Track...";
    static constexpr const char* revealGuideItem = "Reveal";
    static constexpr const char* guideNotWrittenMessage = "The guide track could not be written";
    static const juce::StringArray guideStyles, guideStyleNames;

    /** Acts when pressed; a right click, or a click with Control held, is a
        menu click. A grip on its icon says that it is dragged. */
    class GuideButton : public SVGButton,
                        public juce::TooltipClient
    {
    public:
        GuideButton();
        void mouseDown (const juce::MouseEvent& e) override;
        juce::String getTooltip() override { return helpText ? helpText() : juce::String(); }
        void mouseUp (const juce::MouseEvent& e) override;
        void paintOverChildren (juce::Graphics& g) override;

        /** After the button was released. */
        std::function<void()> onRelease;

        /** The help text shown when the mouse rests on the button; empty for none. */
        std::function<juce::String()> helpText;

        /** The share of a guide track written, shown as a thin bar along the
            bottom edge; negative for none. */
        double progress = -1.0;

        /** A colour of the instance's theme, for that bar. */
        std::function<juce::Colour (int slot)> themeColour;
    };

    /** What the guide button's help text says for a value of the "guide"
        setting: what a drag gives (a MIDI or a WAV file) and where to choose
        the style. */
    static juce::String guideHelpText (const juce::String& style);

    Button arrangementButton, importButton, shareButton;
    CustomComboBox genreBox, arrangementBox;
    GuideButton guideButton;
    /** Declared after the button, so that it stops before the button goes. */
    GuideTrack::Renderer guideRenderer;
    std::vector<EncryptedArrangement> rows;

    /** What a plain press on the guide button does; exportAndDragGuideTrack
        unless replaced. */
    std::function<void()> exportGuideTrack;

    /** Shows a short notice over the bar; the top bar connects its hint. */
    std::function<void (const juce::String&)> showHint;

    /** Asks the user for the file to save the guide track to, starting from
        proposed; calls back with the chosen file, or an empty one when the
        user cancelled. The default is an asynchronous save dialog. */
    std::function<void (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)> chooseGuideFile;

    /** Shows a file in the system's file browser. */
    std::function<void (const juce::File&)> revealFile;

    /** Replaces showing a menu (tests); the default shows it asynchronously. */
    std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu;

private:
    /** The tempo and meter the process's transport last told: what guide tracks are made in. */
    Tempo guideTempo() const;

    /** Runs action now, or after the user has agreed to lose the unsaved changes. */
    void unlessChangesWouldBeLost (std::function<void()> action);

    /** Makes row the current arrangement and tells every editor. */
    void load (const EncryptedArrangement& row);

    /** Opens a menu with this bar's look, keeping popupOpen set while it is open. */
    void openMenu (juce::PopupMenu menu, juce::PopupMenu::Options options);

    /** The current arrangement is shown as a row of the library: it is
        unchanged and is not the genre's default or empty arrangement. */
    bool currentIsLibraryRow() const;

    /** The row that holds the current arrangement: same name, same song; -1
        when it is no row (or not shown as one). */
    int findCurrentRow() const;

    /** The current arrangement's share key, with its own user text. */
    EncryptedArrangement currentKey() const;

    /** A copy of the current arrangement named name, as a share key. */
    EncryptedArrangement currentKeyNamed (const juce::String& name) const;

    /** Asks for a name; an empty one asks again. */
    void askForName (const juce::String& message, const juce::String& initialText,
                     std::function<void (const juce::String&)> onName);

    void changed();

    void hint (const juce::String& text);

    /** The guide button's actions and the default hooks of its export. */
    void setUpGuideButton();

    /** When the renderer has written a WAV guide track, or has given up. */
    void guideTrackWritten (const juce::File& file, bool written);
    void saveGuideTrackTo (const juce::File& target, GuideTrack::Style style);
    void showGuideProgress();

    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File guideFile;
    juce::uint32 guideRenderStart = 0;
    bool dragGuideWhenWritten = false, guideSaveUnderWay = false;

    /** Shows the progress once the writing takes more than a moment, even
        while it is stuck on the disk; it goes with the bar. */
    struct ProgressDelay : juce::Timer
    {
        std::function<void()> onElapsed;

        void timerCallback() override
        {
            stopTimer();
            onElapsed();
        }
    };

    ProgressDelay guideProgressDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeBar)
};
} // namespace Components
