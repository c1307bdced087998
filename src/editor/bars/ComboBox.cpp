#include "editor/bars/ComboBox.h"

#include "editor/DisplayScale.h"
#include "editor/Fonts.h"
#include "editor/Paths.h"

namespace Components
{
namespace
{
    const juce::String searchCharacters ("0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM ");

    bool startsSearch (juce::juce_wchar c)
    {
        return c != ' ' && c != 0 && searchCharacters.containsChar (c);
    }

    // Inside a macOS app sandbox the host never counts as the application in
    // front, so there the list cannot be closed by that test.
    bool runsInAppSandbox()
    {
        static const bool sandboxed = juce::SystemStats::isRunningInAppExtensionSandbox()
                                   || juce::SystemStats::getEnvironmentVariable ("APP_SANDBOX_CONTAINER_ID", {}).isNotEmpty();
        return sandboxed;
    }

    bool peerFocused (const juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr && peer->isFocused();
    }
} // namespace

//==============================================================================
ComboBox::ListBoxComponent::ListBoxComponent (ComboBox& owner, Model& m)
    : combo (owner), model (m)
{
    // The keyboard stays with the box and its search field.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ComboBox::ListBoxComponent::paint (juce::Graphics& g)
{
    if (row < 0)
        return;

    const auto text = combo.getItemText ? combo.getItemText (row) : juce::String (row);
    const auto subText = combo.getItemSubText ? combo.getItemSubText (row) : juce::String();

    getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, true, isMouseOver(), row == combo.selectedIndex,
                                        false, text, subText, nullptr, nullptr);
}

void ComboBox::ListBoxComponent::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<ComboBox> alive (&combo);

    if (getLocalBounds().contains (e.getPosition()) && row >= 0)
        combo.selectRow (row);

    if (alive != nullptr)
        alive->close();
}

//==============================================================================
int ComboBox::Model::getNumRows()
{
    return combo.numItems();
}

juce::Component* ComboBox::Model::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* item = dynamic_cast<ListBoxComponent*> (existing);

    if (item == nullptr)
    {
        delete existing; // the list hands over what it had made for this row
        item = new ListBoxComponent (combo, *this);
    }

    item->row = row < getNumRows() ? row : -1;
    item->selected = isSelected;
    item->repaint();
    return item;
}

//==============================================================================
ComboBox::Menu::Menu (ComboBox& owner, Model& m)
    : juce::ListBox ({}, &m), combo (owner)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setOpaque (false);
}

void ComboBox::Menu::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), juce::PopupMenu::Options());
}

void ComboBox::Menu::timerCallback()
{
    combo.checkStillWanted();
}

//==============================================================================
bool ComboBox::ClickAway::hitTest (int x, int y)
{
    // Presses on the combo box reach it: its box button closes the list itself.
    const auto boxArea = getLocalArea (&combo, combo.getLocalBounds());
    return ! boxArea.contains (x, y);
}

void ComboBox::ClickAway::mouseDown (const juce::MouseEvent&)
{
    combo.close();
}

//==============================================================================
ComboBox::ComboBox()
{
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
    label.setEditable (false, false, true);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    label.addListener (this);

    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (boxButton);
    addAndMakeVisible (label);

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
    label.setBounds (area.getX() + inset, 0, juce::jmax (0, area.getWidth() - h - 2 * inset), h);
    label.setFont (getFont ? getFont() : juce::Font (0.6f * static_cast<float> (h)));
    juce::ignoreUnused (w);

    if (clickAway != nullptr)
        if (auto* parent = clickAway->getParentComponent())
            clickAway->setBounds (parent->getLocalBounds());
}

//==============================================================================
void ComboBox::open()
{
    if (isOpen())
        return;

    auto* top = getTopLevelComponent();

    if (top != this)
    {
        clickAway = std::make_unique<ClickAway> (*this);
        top->addAndMakeVisible (*clickAway);
        clickAway->setBounds (top->getLocalBounds());
    }

    juce::Component::SafePointer<ComboBox> alive (this);

    if (onOpen)
        onOpen();

    if (alive == nullptr)
        return;

    const auto n = numItems();
    const auto height = juce::jmax (1, rowHeight);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.setRowHeight (height);
    menu.getViewport()->setSingleStepSizes (20, height);
    menu.updateContent();

    const auto screen = getScreenBounds();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (screen.getTopLeft());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    auto listHeight = height * juce::jmin (juce::jmax (0, maxRows), n);

    if (display != nullptr)
        listHeight = juce::jmin (listHeight, juce::jmax (0, display->userArea.getBottom() - screen.getBottom()));

    menu.setBounds (screen.getX(), screen.getBottom(), screen.getWidth(), listHeight);
    menu.addToDesktop (juce::ComponentPeer::windowIsTemporary
                       | juce::ComponentPeer::windowHasDropShadow
                       | juce::ComponentPeer::windowIgnoresKeyPresses);
    menu.setAlwaysOnTop (true);
    menu.setVisible (true);
    hostHadFocus = false;
    menu.startWatching();
    menu.updateContent();

    if (isShowing())
        grabKeyboardFocus();
}

void ComboBox::closeWindow()
{
    clickAway.reset();
    menu.stopWatching();
    menu.setVisible (false);

    if (menu.isOnDesktop())
        menu.removeFromDesktop();

    menu.setLookAndFeel (nullptr);
}

void ComboBox::close()
{
    if (! isOpen())
        return;

    closeWindow();

    if (onClose)
        onClose();
}

void ComboBox::checkStillWanted()
{
    if (! runsInAppSandbox() && ! juce::Process::isForegroundProcess())
    {
        close();
        return;
    }

    if (! isShowing())
    {
        close();
        return;
    }

    // The editor's window hands the focus to the list's window on a press in
    // the list, so the host has lost it only when neither window holds it.
    // A window that never had it (a host that keeps it elsewhere) says nothing.
    const auto focused = peerFocused (*this) || peerFocused (menu);

    if (focused)
        hostHadFocus = true;
    else if (hostHadFocus)
    {
        close();
        return;
    }

    menu.repaint();
}

void ComboBox::parentHierarchyChanged()
{
    if (isOpen() && ! isShowing())
        close();
}

void ComboBox::visibilityChanged()
{
    parentHierarchyChanged();
}

//==============================================================================
void ComboBox::refresh()
{
    const auto n = numItems();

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

    if (delta < 0)
        selectedIndex = selectedIndex <= 0 ? juce::jmax (0, n - 1) : selectedIndex - 1;
    else
        selectedIndex = selectedIndex + 1 < n ? selectedIndex + 1 : 0;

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
    if (! typeToSearch || label.isBeingEdited())
        return false;

    const auto c = key.getTextCharacter();

    if (! startsSearch (c))
        return false;

    const auto text = juce::String::charToString (c);
    label.setText (text, juce::dontSendNotification);
    label.showEditor();

    if (onTextChanged)
        onTextChanged (text);

    return true;
}

juce::String ComboBox::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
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
    const auto text = editor.getText();
    juce::Component::SafePointer<ComboBox> alive (this);
    label.hideEditor (true);

    if (alive != nullptr && onReturn)
        onReturn (text);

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

//==============================================================================
CustomComboBox::CustomComboBox (State& stateToUse, juce::Path previousIcon, juce::Path nextIcon)
    : state (stateToUse)
{
    getGap = [this] { return 8.0f * DisplayScale::of (state); };
    getFont = [this] { return Fonts::regular().withHeight (16.0f * DisplayScale::of (state)); };

    auto iconPainter = [this] (juce::Path icon, int slot)
    {
        return [this, icon, slot] (juce::Graphics& g, Button& b) { paintBtn (g, b, colour (slot), icon, state); };
    };

    previousButton.paintNormal = iconPainter (previousIcon, 13);
    previousButton.paintHover = iconPainter (previousIcon, 14);
    previousButton.paintPressed = iconPainter (previousIcon, 15);
    nextButton.paintNormal = iconPainter (nextIcon, 13);
    nextButton.paintHover = iconPainter (nextIcon, 14);
    nextButton.paintPressed = iconPainter (nextIcon, 15);

    auto boxPainter = [this] (juce::Graphics& g, Button& b) { paintBox (g, b, isMouseOverBox()); };
    boxButton.paintNormal = boxPainter;
    boxButton.paintHover = boxPainter;
    boxButton.paintPressed = boxPainter;

    boxLookChanged();
}

void CustomComboBox::paintBox (juce::Graphics& g, Button& box, bool hovered)
{
    const auto w = static_cast<float> (box.getWidth());
    const auto h = static_cast<float> (box.getHeight());
    const auto textColour = colour (hovered || label.isBeingEdited() ? 20 : 19);

    // The hue of the theme may have turned since the last paint.
    updateLabelColours();
    g.fillAll (colour (hovered ? 18 : 17));

    // The right-most square of the box is the arrow's.
    const auto arrowArea = juce::Rectangle<float> (juce::jmax (0.0f, w - h), 0.0f, juce::jmin (w, h), h);
    auto arrow = Paths::down_arrow();
    arrow.applyTransform (juce::AffineTransform::scale (0.2f * h).translated (arrowArea.getCentre()));
    g.setColour (textColour);
    g.fillPath (arrow);
}

void CustomComboBox::boxLookChanged()
{
    updateLabelColours();
    boxButton.repaint();
}

void CustomComboBox::updateLabelColours()
{
    const auto hovered = isMouseOverBox();
    const auto textColour = colour (hovered || label.isBeingEdited() ? 20 : 19);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::Label::textWhenEditingColourId, colour (20));

    if (auto* field = getSearchField(); field != nullptr && field->findColour (juce::TextEditor::textColourId) != colour (20))
    {
        field->setColour (juce::TextEditor::textColourId, colour (20));
        field->applyColourToAllText (colour (20));
    }
}

void CustomComboBox::lookAndFeelChanged()
{
    boxLookChanged();
}
} // namespace Components
