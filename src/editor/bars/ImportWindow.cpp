// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ImportWindow.h"

#include "editor/bars/ArrangementPicture.h"

namespace Components
{
ImportWindow::ImportWindow (State& stateToUse) : VLComponent (stateToUse)
{
    setupCallbacks();
    // Called here so the opacity matches the theme before the first paint.
    lookAndFeelChanged();
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::setupCallbacks()
{
}

void ImportWindow::setPreview (const juce::Image& picture)
{
    preview = picture;
    // The drawing area depends on the picture's size, so it is recomputed before the repaint.
    resized();
    repaint();
}

void ImportWindow::resized()
{
    area = ArrangementPicture::areaIn (getWidth(), getHeight(), preview);
}

void ImportWindow::lookAndFeelChanged()
{
    // The page covers the block row, unless a theme makes the background see-through.
    setOpaque (colour (0).isOpaque());
}

void ImportWindow::paint (juce::Graphics& g)
{
    g.fillAll (colour (0));

    // An invalid image leaves only the background.
    if (preview.isValid())
        g.drawImage (preview, area.toFloat(), juce::RectanglePlacement::centred);
}
} // namespace Components
