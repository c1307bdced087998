// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ComboBox.h"

namespace Components
{
namespace
{
    // The same set decides which key starts a search and which characters the search field keeps.
    const juce::String searchCharacters ("0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM ");

    bool startsSearch (juce::juce_wchar c)
    {
        // A space may be typed into the field but never opens it. 0 is what a key without a text
        // character gives.
        return c != ' ' && c != 0 && searchCharacters.containsChar (c);
    }
} // namespace

//==============================================================================
ComboBox::ComboBox()
{
    // The box needs the keyboard focus so that keyPressed sees typing for the search.
    setWantsKeyboardFocus (true);

    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    boxButton.onClick = [this]
    {
        if (isOpen())
            close();
        else
            open();
    };

    // The label lets presses through to the box button; only its search field takes them.
    label.setInterceptsMouseClicks (false, true);
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
    // The editor opens only through showEditor in keyPressed, never on a click, and losing focus
    // discards what was typed.
    label.setEditable (false, false, true);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    label.addListener (this);

    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (boxButton);
    addAndMakeVisible (label);

    // The box button and the label, together with the label's search field, report mouse enter and
    // exit here so that boxLookChanged follows the mouse.
    boxButton.addMouseListener (this, false);
    label.addMouseListener (this, true);
}

ComboBox::~ComboBox()
{
    // The owner is being taken apart too: the list goes without telling it.
    closeWindow();
    label.removeListener (this);
    menu.setModel (nullptr);
}

void ComboBox::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Without getGap the gap is 0.4 of the height. A height of 30 gives 12.
    const auto gap = static_cast<int> (getGap ? getGap() : 0.4f * static_cast<float> (h));
    auto area = getLocalBounds();

    auto square = [&] { return area.removeFromLeft (juce::jmin (area.getWidth(), h)); };
    auto skipGap = [&] { area.removeFromLeft (juce::jmin (area.getWidth(), juce::jmax (0, gap))); };

    previousButton.setBounds (square());
    skipGap();
    nextButton.setBounds (square());
    skipGap();
    boxButton.setBounds (area);

    const auto inset = static_cast<int> (0.2 * h);
    // The label starts inset from the box's left edge and leaves h plus both insets free at the
    // right. For a 200-wide box of height 30 the inset is 6 and the label is 158 wide.
    label.setBounds (area.getX() + inset, 0, juce::jmax (0, area.getWidth() - h - 2 * inset), h);
    label.setFont (getFont ? getFont() : juce::Font (0.6f * static_cast<float> (h)));
    juce::ignoreUnused (w);

    // The click-away cover is resized to keep covering its parent when the layout changes.
    if (clickAway != nullptr)
        if (auto* parent = clickAway->getParentComponent())
            clickAway->setBounds (parent->getLocalBounds());
}
//==============================================================================
void ComboBox::refresh()
{
    const auto n = numItems();

    // The recursion runs at most once: after the reset, 0 < n lets the second call fall through.
    if (n > 0 && selectedIndex >= n)
    {
        selectedIndex = 0;
        refresh();

        if (onChange)
            onChange();

        return;
    }

    menu.updateContent();

    if (n > 0 && selectedIndex >= 0)
        menu.selectRow (selectedIndex);
    else
        menu.deselectAllRows();

    // A negative index is the owner's "nothing selected", whose text it decides;
    // an index without rows has no text.
    juce::String text;

    // Without getItemText the bare index is shown, even a negative one. With it, a negative index
    // still goes to getItemText.
    if (! getItemText)
        text = juce::String (selectedIndex);
    else if (selectedIndex < n)
        text = getItemText (selectedIndex);

    label.setText (text, juce::dontSendNotification);
    menu.repaint();
}

void ComboBox::step (int delta)
{
    const auto n = numItems();

    // The selection wraps at both ends. With 5 items, stepping back from 0 gives 4 and stepping on
    // from 4 gives 0. With no items both directions give 0.
    if (delta < 0)
        selectedIndex = selectedIndex <= 0 ? juce::jmax (0, n - 1) : selectedIndex - 1;
    else
        selectedIndex = selectedIndex + 1 < n ? selectedIndex + 1 : 0;

    // refresh or onChange may delete this box, so it is checked before onChange is called.
    juce::Component::SafePointer<ComboBox> alive (this);
    refresh();

    if (alive != nullptr && onChange)
        onChange();
}

void ComboBox::selectRow (int row)
{
    juce::Component::SafePointer<ComboBox> alive (this);
    selectedIndex = row;
    refresh();

    if (alive != nullptr && onChange)
        onChange();
}

//==============================================================================
bool ComboBox::keyPressed (const juce::KeyPress& key)
{
    // Without type-to-search, or while the field is already open, the key is left for other
    // handlers.
    if (! typeToSearch || label.isBeingEdited())
        return false;

    const auto c = key.getTextCharacter();

    if (! startsSearch (c))
        return false;

    const auto text = juce::String::charToString (c);
    // The typed character seeds the field, so the first key is not lost.
    label.setText (text, juce::dontSendNotification);
    label.showEditor();

    // Text set before the editor exists raises no text-change event, so the owner hears of the
    // first character here.
    if (onTextChanged)
        onTextChanged (text);

    return true;
}

juce::String ComboBox::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    // Typed or pasted text keeps only digits, Latin letters and spaces. For example, "a-b" becomes
    // "ab".
    return newInput.retainCharacters (searchCharacters);
}

void ComboBox::textEditorTextChanged (juce::TextEditor& editor)
{
    if (onTextChanged)
        onTextChanged (editor.getText());
}

// The field is dismissed before the owner hears of it, so that the label keeps
// what the owner's refresh gives it rather than the search text.
void ComboBox::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The text is read first because hiding the field takes it away.
    const auto text = editor.getText();
    juce::Component::SafePointer<ComboBox> alive (this);
    label.hideEditor (true);

    if (alive != nullptr && onReturn)
        onReturn (text);

    // onClose follows the owner's reaction to Return.
    if (alive != nullptr)
        close();
}

void ComboBox::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    juce::Component::SafePointer<ComboBox> alive (this);
    label.hideEditor (true);

    if (alive != nullptr && onEscape)
        onEscape();

    if (alive != nullptr)
        close();
}

void ComboBox::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The label makes a new editor each time it opens one, so the filter and listener are attached
    // here and removed in editorHidden.
    editor.setInputFilter (this, false);
    editor.addListener (this);
    editor.setCaretPosition (editor.getTotalNumChars());
    boxLookChanged();

    if (onEditorShow)
        onEditorShow();
}

void ComboBox::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
    editor.setInputFilter (nullptr, false);
    boxLookChanged();

    if (onEditorHide)
        onEditorHide();
}

bool ComboBox::isMouseOverBox() const
{
    // Passing true counts children, so the search field inside the label counts as the box.
    return boxButton.isMouseOver (true) || label.isMouseOver (true);
}

void ComboBox::mouseEnter (const juce::MouseEvent&)
{
    boxLookChanged();
}

void ComboBox::mouseExit (const juce::MouseEvent&)
{
    boxLookChanged();
}

} // namespace Components
