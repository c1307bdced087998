// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Button.h"
#include "state/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Components
{
/** A searchable drop-down: two step buttons and a box that shows the selected
    item. A click on the box drops a list down below it in a window of its own;
    typing turns the box into a search field. The owner supplies the items and
    the ranking of search results through the function members, and reacts to
    typing and selection through them; an empty function is skipped. */
class ComboBox : public juce::Component,
                 public juce::TextEditor::InputFilter,
                 public juce::TextEditor::Listener,
                 private juce::Label::Listener
{
public:
    class Model;

    /** One row of the list, drawn as a menu item: highlighted under the
        mouse, ticked when it is the selected item. */
    class ListBoxComponent : public juce::Component
    {
    public:
        ListBoxComponent (ComboBox& owner, Model& model);

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseUp (const juce::MouseEvent& e) override;

        int row = -1;
        bool selected = false;
        ComboBox& combo;
        Model& model;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListBoxComponent)
    };

    /** Feeds the list from the owner's function members. */
    class Model : public juce::ListBoxModel
    {
    public:
        explicit Model (ComboBox& owner) : combo (owner) {}

        int getNumRows() override;
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

        ComboBox& combo;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Model)
    };

    /** The drop-down list. While it is on screen its timer closes it when the
        host stops being the application in front, so that it never floats
        over another one, or when the box has left the screen. */
    class Menu : public juce::ListBox, private juce::Timer
    {
    public:
        Menu (ComboBox& owner, Model& model);

        void paint (juce::Graphics& g) override;
        void startWatching() { startTimer (33); }
        void stopWatching() { stopTimer(); }

        ComboBox& combo;

    private:
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Menu)
    };

    /** Covers the top-level component while the list is open and closes the
        list on a press anywhere but on the combo box. */
    class ClickAway : public juce::Component
    {
    public:
        explicit ClickAway (ComboBox& owner) : combo (owner) { setInterceptsMouseClicks (true, false); }

        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent&) override;

        ComboBox& combo;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickAway)
    };

    ComboBox();
    ~ComboBox() override;

    /** Drops the list down below the box and gives the box the keyboard focus. */
    void open();

    /** Takes the list off the screen, then onClose. Does nothing when it is closed. */
    void close();

    bool isOpen() const { return menu.isOnDesktop(); }

    /** Brings box and list in line with selectedIndex. An index beyond the
        rows falls back to 0 and is reported through onChange. */
    void refresh();

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The search field takes digits, Latin letters and spaces only. */
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** Whether the mouse is over the box or its search field. */
    bool isMouseOverBox() const;

    /** The search field, while it is shown. */
    juce::TextEditor* getSearchField() const { return label.getCurrentTextEditor(); }

    Button previousButton, nextButton, boxButton;
    juce::Label label;
    Model model { *this };
    Menu menu { *this, model };
    std::unique_ptr<ClickAway> clickAway;

    int selectedIndex = 0;
    int rowHeight = 20;
    int maxRows = 10;
    bool typeToSearch = false;

    std::function<int()> getNumItems;
    std::function<juce::String (int)> getItemText;
    std::function<juce::String (int)> getItemSubText;
    std::function<void()> onChange;
    std::function<void (const juce::String&)> onTextChanged;
    std::function<void (const juce::String&)> onReturn;
    std::function<void()> onEscape;
    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void()> onEditorShow;
    std::function<void()> onEditorHide;
    std::function<float()> getGap;
    std::function<juce::Font()> getFont;

protected:
    /** Called when the look of the box may have changed: the mouse entered or
        left it, or the search field appeared or went. */
    virtual void boxLookChanged() {}

private:
    int numItems() const { return getNumItems ? juce::jmax (0, getNumItems()) : 0; }
    void step (int delta);
    void selectRow (int row);

    /** Closes the list when the box cannot be seen or the host has lost focus. */
    void checkStillWanted();
    void closeWindow();

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor& editor) override;

    /** The editor's window or the list's window held the keyboard focus at some point since opening. */
    bool hostHadFocus = false;

    friend class ListBoxComponent;
    friend class Menu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};

/** The combo box in the program's look: icon step buttons, the box in the
    theme's combo-box colours, and a gap and font that follow the display scale. */
class CustomComboBox : public ComboBox
{
public:
    CustomComboBox (State& stateToUse, juce::Path previousIcon, juce::Path nextIcon);

    void lookAndFeelChanged() override;

    State& state;

protected:
    void boxLookChanged() override;

private:
    juce::Colour colour (int slot) const { return state.local.theme.getColour (slot); }
    void paintBox (juce::Graphics& g, Button& box, bool hovered);
    void updateLabelColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomComboBox)
};
} // namespace Components
