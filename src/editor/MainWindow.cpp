// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MainWindow.h"

#include "editor/DisplayScale.h"
#include "editor/Fonts.h"
#include "services/Callbacks.h"

namespace Components
{
namespace
{
    // The row's layout: a framework-default box, a row that does not wrap.
    const juce::FlexBox flexBox;
} // namespace

MainWindow::MainWindow (State& stateToUse, DawInfo& info, ConfirmationWindow& window)
    : VLComponent (stateToUse),
      dawInfo (info),
      confirmationWindow (window),
      blockRow (*this, flexBox),
      muteCurtain (stateToUse),
      positionMarker (info),
      blockFocus (*this),
      importWindow (stateToUse),
      exportWindow (stateToUse)
{
    addAndMakeVisible (blockRow);
    addAndMakeVisible (muteCurtain);
    addAndMakeVisible (positionMarker);
    addAndMakeVisible (blockFocus);
    addChildComponent (exportWindow);
    addChildComponent (importWindow);
    setupCallbacks();
    receiveUpdate();
}

MainWindow::~MainWindow() = default;

void MainWindow::setupCallbacks()
{
    state.global->callbacks.add (Callbacks::Global::arrangement, &callbackScope, [this] { receiveUpdate(); });
}

void MainWindow::receiveUpdate()
{
    blockRow.pullFromModel();
    muteCurtain.toFront (false);
    positionMarker.totalBars = state.global->current.totalBars();
    positionMarker.followPosition();
    positionMarker.toFront (false);
    blockFocus.toFront (false);
    exportWindow.toFront (false);
    importWindow.toFront (false);
    resized();
}

void MainWindow::resized()
{
    const auto area = getLocalBounds();
    blockRow.setBounds (area);
    muteCurtain.setBounds (area);
    positionMarker.setBounds (area);
    blockFocus.setBounds (area);
    exportWindow.setBounds (area);
    importWindow.setBounds (area);
}

void MainWindow::paint (juce::Graphics& g)
{
    if (! liveView || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The picture is made once per size (and display scale factor of the
    // context), and shared with the other editors of that size.
    const auto factor = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto w = juce::roundToInt (static_cast<float> (getWidth()) * factor);
    const auto h = juce::roundToInt (static_cast<float> (getHeight()) * factor);

    if (scaledSky.getWidth() != w || scaledSky.getHeight() != h)
        scaledSky = sky->picture (w, h);

    g.drawImage (scaledSky, getLocalBounds().toFloat());
}

juce::Rectangle<float> MainWindow::trackNameArea() const
{
    const auto s = scale();
    return { 16.0f * s, 0.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 16.0f * s),
             juce::jmin (static_cast<float> (getHeight()), 20.0f * s) };
}

juce::Rectangle<int> MainWindow::getTrackNameArea() const
{
    return trackNameArea().getSmallestIntegerContainer();
}

bool MainWindow::followTrackName()
{
    // The host may tell a new name on any thread, and tells nobody else.
    auto trackName = dawInfo.getTrackName();

    if (trackName == shownTrackName)
        return false;

    // With a margin: the text's height is not scaled, and may reach past the area.
    shownTrackName.swapWith (trackName);
    repaint (getTrackNameArea().expanded (4));
    return true;
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    const auto trackName = dawInfo.getTrackName();

    if (trackName.isEmpty() || state.local.collapsed || ! liveView || importWindow.isVisible() || exportWindow.isVisible())
        return;

    g.setFont (Fonts::regular().withHeight (16.0f));
    g.setColour (colour (3));
    g.drawText (trackName, trackNameArea(), juce::Justification::centredLeft, true);
}

//==============================================================================
int MainWindow::getNumItems() const
{
    return static_cast<int> (state.shownSong().blocks.size());
}

juce::FlexItem MainWindow::getFlexItem (int index, const juce::FlexItem& base) const
{
    const auto& song = state.shownSong();
    auto item = base;

    // Blocks are as wide as they are long.
    if (juce::isPositiveAndBelow (index, static_cast<int> (song.blocks.size())))
        item.flexGrow = static_cast<float> (song.barsOf (song.blocks[static_cast<size_t> (index)].type));

    return item;
}

juce::Component* MainWindow::reloadComponent (int index, juce::Component* old)
{
    delete old;
    auto* block = new BlockComponent (state, index, confirmationWindow);

    // A picture of the song shows no colour coding.
    if (! liveView)
        block->blockColour = colour (6);

    return block;
}

BlockComponent* MainWindow::findBlockComponent (int index) const
{
    for (auto* item : blockRow.getItems())
        if (item->getIndex() == index)
            return dynamic_cast<BlockComponent*> (item->getChild());

    return nullptr;
}

void MainWindow::moveItem (int from, int to)
{
    state.moveBlock (from, to);
}

//==============================================================================
juce::Image MainWindow::getSnapshot()
{
    return getSnapshot (state.global->current);
}

juce::Image MainWindow::getSnapshot (const Arrangement& song)
{
    const auto liveBounds = getBounds();
    const auto s = static_cast<double> (scale());
    auto& local = state.local;
    const float hue = local.hue;
    const auto wasHovering = local.hovering;

    // The song as anyone would see it: every block open and unhovered, bar
    // counts on the labels, colours unturned. The instance's masks are not
    // touched: the audio thread goes on reading them meanwhile.
    liveView = false;
    positionMarker.setVisible (false);
    muteCurtain.setVisible (false);
    local.snapshotting = true;
    state.pictured = &song;
    local.hovering = true;
    local.theme.applyHue (0.0f);

    setSize (DisplayScale::pixels (snapshotWidth - snapshotInset, s), DisplayScale::pixels (snapshotHeight - snapshotInset, s));
    blockRow.pullFromModel();

    const auto factor = 2.0 / s;
    // A copy: the shared picture of this size is drawn on.
    auto picture = sky->picture (static_cast<int> (snapshotWidth * s * factor), static_cast<int> (snapshotHeight * s * factor),
                                 juce::Graphics::mediumResamplingQuality).createCopy();
    const auto row = createComponentSnapshot (getLocalBounds(), true, static_cast<float> (factor));

    {
        juce::Graphics g (picture);
        g.drawImageAt (row, static_cast<int> ((picture.getWidth() - row.getWidth()) * 0.5),
                       static_cast<int> ((picture.getHeight() - row.getHeight()) * 0.5));
    }

    local.snapshotting = false;
    state.pictured = nullptr;
    local.hovering = wasHovering;
    local.theme.applyHue (hue);
    liveView = true;
    setBounds (liveBounds);
    blockRow.pullFromModel();
    positionMarker.setVisible (true);
    muteCurtain.setVisible (true);
    return picture;
}
} // namespace Components
