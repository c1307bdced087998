// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/BlockComponent.h"
#include "editor/BlockRowFocus.h"
#include "editor/DragDropContainer.h"
#include "editor/MuteCurtain.h"
#include "editor/PositionMarker.h"
#include "editor/Sky.h"
#include "editor/VLComponent.h"
#include "editor/bars/ConfirmationWindow.h"
#include "editor/bars/ExportBar.h"
#include "editor/bars/ExportWindow.h"
#include "editor/bars/ImportBar.h"
#include "editor/bars/ImportWindow.h"
#include "plugin/DawInfo.h"

namespace Components
{
/** The centre of the editor, between the side bars and below the top bar: the
    row of blocks over a sky, the mute curtain and the position marker over
    the row, the keyboard's focus ring over them, and the host's track name
    over everything. It is the model of the row: how many blocks, how wide each
    is, their components, and moving one. */
class MainWindow : public VLComponent,
                   public DragDropContainer::Model
{
public:
    MainWindow (State& state, DawInfo& dawInfo, ConfirmationWindow& confirmationWindow);
    ~MainWindow() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** Rebuilds the row from the arrangement and puts the overlays back on top. */
    void receiveUpdate();

    int getNumItems() const override;
    void moveItem (int from, int to) override;
    juce::Component* reloadComponent (int index, juce::Component* old) override;
    juce::FlexItem getFlexItem (int index, const juce::FlexItem& base) const override;

    /** The block component at position index of the row, or nullptr. */
    BlockComponent* findBlockComponent (int index) const;

    /** The song's row alone, without this instance's mutes, for pictures of
        it: about 2140 × 280 pixels whatever the display scale. The instance's
        own state is as it was afterwards. */
    juce::Image getSnapshot();

    /** The same picture of song, which need not be the shared one: a song
        shown only here is never seen by the instances that play. */
    juce::Image getSnapshot (const Arrangement& song);

    /** The import page as it opens: no preview, an empty key field. */
    void prepareImport (ImportBar& bar);

    /** The export page as it opens: a fresh picture, the key and the user's name. */
    void prepareExport (ExportBar& bar);

    /** Shows the picture of the arrangement that text, as a share key, holds,
        or nothing when it holds none. The key is decoded into a song of the
        preview's own: the shared song is not touched. */
    void previewImport (const juce::String& text);

    /** Makes the import and export bars' fields and buttons act on the two pages. */
    void connect (ImportBar& importBar, ExportBar& exportBar);

    /** Repaints the host's track name when it is not the one shown, and tells
        whether it did; called every frame. */
    bool followTrackName();

    /** Where the track name is written. */
    juce::Rectangle<int> getTrackNameArea() const;

    static constexpr int snapshotWidth = 1070;
    static constexpr int snapshotHeight = 140;
    static constexpr int snapshotInset = 8;

    // Before the row: building the row builds its blocks, which take these.
    DawInfo& dawInfo;
    ConfirmationWindow& confirmationWindow;
    bool liveView = true;

    juce::SharedResourcePointer<Sky> sky;
    DragDropContainer blockRow;
    MuteCurtain muteCurtain;
    PositionMarker positionMarker;
    BlockRowFocus blockFocus;
    ImportWindow importWindow;
    ExportWindow exportWindow;

private:
    juce::Rectangle<float> trackNameArea() const;

    juce::Image scaledSky;
    juce::String shownTrackName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Components
