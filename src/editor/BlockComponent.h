// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/BlockTextLayout.h"
#include "editor/MuteHandle.h"
#include "editor/VLComponent.h"

#include <functional>
#include <optional>

namespace Components
{
class ConfirmationWindow;

/** The modifier that "Cmd Click" and the undo shortcuts name: the command key
    on macOS, Ctrl elsewhere (juce::ModifierKeys::isCommandDown). */
#if JUCE_MAC
inline const juce::String CMD_STRING { "Cmd" };
#else
inline const juce::String CMD_STRING { "Ctrl" };
#endif

/**
    One block of the arrangement, drawn as a building on a label strip: its
    walls as high as the block's two heights, bright where this instance lets
    the block's type sound and veiled where the type is muted.

    It edits this instance's mute mask of the type (edge handles, click to mute
    or unmute), the block's heights (the roof knobs), and through its popups the
    block row, the type's length and the type's name. All blocks of a type share
    the type's mask and hover flags, so every edit ends by asking all components
    of the type to reload.

    The component keeps a working copy of the block's information and re-reads
    it from the instance on every reload; edits of the shared arrangement go
    through the State facade, whose notification makes the main window rebuild
    the row, which may delete this component: nothing here touches the
    component after such an edit unless it has checked that it still exists.
*/
class BlockComponent : public VLComponent
{
public:
    /** One edge of the audible stretch. */
    using MuteHandle = Components::MuteHandle; // value: bars from the block's start

    /** One roof knob: the height of a wall. */
    struct HeightSlider
    {
        int value = 3;
        float maximum = 7.0f;
        juce::Path knob; // the circle drawn and hit-tested
    };

    /** Sits over the block's name and shows what the type is for. With help
        texts switched off it lets the mouse through, so no tooltip appears. */
    class Description : public juce::Component,
                        public juce::SettableTooltipClient
    {
    public:
        explicit Description (BlockComponent& owner);

        bool hitTest (int x, int y) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        BlockComponent& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Description)
    };

    BlockComponent (State& state, int index, ConfirmationWindow& confirmationWindow);
    ~BlockComponent() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** Re-reads the block's information from the instance. */
    void receiveUpdate();

    /** Writes the type's mask and hover flags back into the instance. */
    void prepareUpdate();

    /** Mutes the type, or unmutes it with the whole block audible again. */
    void setMuted (bool muted);

    /** Mutes or unmutes every type of this instance. */
    void setAllMuted (bool muted);

    /** Removes this block from the row (not the only one). */
    void deleteBlock();

    /** Inserts a block of the same type right after this one. */
    void duplicate();

    /** Gives the block's type another length, and fits the masks to the song. */
    void setTypeLength (Length length);

    /** Opens the dialog that names the block's type. */
    void openRenameDialog();

    /** Opens the block's menu at position (in this component). */
    void launchEditPopup (juce::Point<int> position);

    /** Opens the menu of the type's length under the label. */
    void launchLengthPopup();

    /** The menus the two popups show. */
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createLengthMenu();

    /** The columns of the audible stretch, over the component's full height. */
    juce::Rectangle<int> getMuteMaskBounds() const;

    /** The text shown while an edge is hovered: "2.5 / 4". */
    static juce::String edgeValueText (double value, int bars);

    /** Where the label strip writes the name and the number it shows now. */
    BlockTextLayout::Label getLabelLayout() const;

    /** Where the value of the hovered edge is written, on its backdrop. */
    BlockTextLayout::EdgeValue getEdgeValueLayout() const;

    int getIndex() const noexcept                      { return index; }
    const BlockInfo& getInfo() const noexcept          { return info; }
    bool isEditPopupOpen() const noexcept              { return editPopupOpen; }
    bool isLengthPopupOpen() const noexcept            { return lengthPopupOpen; }
    juce::Rectangle<int> getMuteArea() const noexcept  { return muteArea; }
    juce::Rectangle<int> getLabelArea() const noexcept { return labelArea; }
    const juce::Path& getBuilding() const noexcept     { return building; }
    const MuteHandle& getBeginHandle() const noexcept  { return beginHandle; }
    const MuteHandle& getEndHandle() const noexcept    { return endHandle; }
    const HeightSlider& getLeftSlider() const noexcept { return leftSlider; }
    const HeightSlider& getRightSlider() const noexcept { return rightSlider; }

    /** The block's own colour; the main window sets plain theme slot 6 while
        it draws an export picture. */
    juce::Colour blockColour { juce::Colours::white };

    /** Moves and drags are handled at most once per moveIntervalMs; setting
        this lets the next one through at once (tests drive moves with it). */
    bool moveReady = false;
    static constexpr double moveIntervalMs = 8.0;

    /** The milliseconds clock moves are spaced by. */
    double (*clock)() = juce::Time::getMillisecondCounterHiRes;

    /** The help text over the block's name. */
    Description description;

private:
    double lastHandledMove = 0.0;

    //==============================================================================
    // Geometry
    double columnOf (double bars) const;
    int beginColumn() const;
    int endColumn() const;

    /** The whole width is audible in an opaque colour: the bright fill alone
        shows, so the veiled one under it need not be drawn. */
    bool shinesWhole (juce::Colour colourOfTheStretch) const;
    void updateHandlePaths();
    void updateKnobPaths();
    void updateBlockColour();

    //==============================================================================
    // Mouse
    void handleMove (const juce::MouseEvent& e);
    void dragHandle (float x);
    void mouseDragHeightSlider (float y);
    void reloadType();

    //==============================================================================
    // Painting
    juce::Colour labelColour() const;
    void paintHeightSliders (juce::Graphics& g);
    void paintBuilding (juce::Graphics& g, juce::Point<int> pointer, bool pointerOverBlock);
    void paintEdgeValue (juce::Graphics& g);
    void paintLabel (juce::Graphics& g, juce::Point<int> pointer, bool pointerOverBlock);
    void paintInfo (juce::Graphics& g, const BlockTextLayout::Label& layout, juce::Point<int> pointer, bool pointerOverBlock);

    //==============================================================================
    // Edits of the arrangement
    /** Runs an edit of the facade, which tells every editor; the row may be
        rebuilt meanwhile, and a component that survives shows the new state. */
    void editArrangement (const std::function<void()>& edit);
    void insertAfter (Block::Type type);
    void changeType (Block::Type type);

    Block::Type type() const noexcept { return static_cast<Block::Type> (info.type); }

    int index;
    BlockInfo info;
    bool editPopupOpen = false;
    bool lengthPopupOpen = false;
    juce::Path building;
    juce::Rectangle<int> muteArea, labelArea, fullArea;
    MuteHandle beginHandle { true, 0.0, {} }, endHandle { false, 1.0, {} };
    MuteHandle* hoveredHandle = nullptr;
    MuteHandle* draggedHandle = nullptr;
    HeightSlider leftSlider, rightSlider;
    HeightSlider* hoveredSlider = nullptr;
    HeightSlider* draggedSlider = nullptr;
    int heightDifference = 0;

    /** The heights when the mouse went down, so that a whole drag of the roof
        becomes one step of the history when the mouse comes up. */
    std::optional<Block::Height> heightsAtPress;
    bool modifiedAtPress = false;

    ConfirmationWindow& confirmationWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockComponent)
};
} // namespace Components
