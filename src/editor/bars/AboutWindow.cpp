// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/AboutWindow.h"

#include "editor/Fonts.h"
#include "model/Version.h"
#include "services/Callbacks.h"

#include "BinaryData.h"

namespace Components
{
AboutWindow::AboutWindow (State& stateToUse)
    : VLComponent (stateToUse),
      openManual ([] (const juce::File& file) { juce::URL (file).launchInDefaultBrowser(); }),
      getMouseScreenPosition ([] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); }),
      logo (juce::Drawable::createFromImageData (BinaryData::logo_svg, static_cast<size_t> (BinaryData::logo_svgSize)))
{
    setupCallbacks();
    lookAndFeelChanged();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::lookAndFeelChanged()
{
    // The page covers the whole editor, unless a theme makes it see-through.
    setOpaque (colour (0).isOpaque());
}

juce::Point<float> AboutWindow::mousePosition() const
{
    return getMouseScreenPosition != nullptr
             ? getLocalPoint (nullptr, getMouseScreenPosition()).roundToInt().toFloat()
             : juce::Point<float> (-1.0f, -1.0f);
}

AboutWindow::Column AboutWindow::getColumn() const
{
    // The content column may be wider than the window; it is centred all the same.
    const auto height = static_cast<float> (getHeight());
    const auto h0 = 0.9f * height;
    const auto ph = 0.25f * h0;
    return { (static_cast<float> (getWidth()) - contentWidth) / 2.0f, 0.1f * height, h0, ph, h0 - ph };
}

juce::Rectangle<float> AboutWindow::getHotArea() const
{
    const auto [x0, y0, h0, ph, r] = getColumn();
    juce::ignoreUnused (h0);
    return { x0 + r, y0, juce::jmax (0.0f, contentWidth - 2.0f * r), ph };
}

void AboutWindow::mouseMove (const juce::MouseEvent&)
{
    // Only the logo answers the mouse, and only on entering or leaving it.
    if (getHotArea().contains (mousePosition()) != logoHovered)
        repaint();
}

void AboutWindow::mouseExit (const juce::MouseEvent& e)
{
    mouseMove (e);
}

juce::File AboutWindow::writeManual()
{
    // Rewritten on every click, so that the page always matches the plug-in that opens it.
    const auto file = Cache::getDirectory().getChildFile (manualFileName);

    if (file.replaceWithData (BinaryData::manual_html, static_cast<size_t> (BinaryData::manual_htmlSize)))
        return file;

    return {};
}

void AboutWindow::mouseDown (const juce::MouseEvent&)
{
    // The hover state of the last paint decides, so a click acts on what the user saw.
    if (logoHovered)
    {
        if (const auto file = writeManual(); file != juce::File() && openManual)
            openManual (file);

        return;
    }

    if (static_cast<bool> (state.global->getSetting (state.global->guisync)))
        state.global->callbacks.trigger (Callbacks::Global::goToHome);
    else
        setVisible (false);
}

void AboutWindow::paint (juce::Graphics& g)
{
    const auto s = scale();
    const auto mouse = mousePosition();

    g.fillAll (colour (0));

    const auto [x0, y0, h0, ph, r] = getColumn();

    logoHovered = getHotArea().contains (mouse);

    if (logo != nullptr)
    {
        auto logoRow = juce::Rectangle<float> (x0, y0, contentWidth, ph);

        if (logoHovered)
            logoRow = logoRow.expanded (0.5f * s);

        logo->drawWithin (g, logoRow, juce::RectanglePlacement::centred, 1.0f);
    }

    const auto t = juce::jmin (ph, 20.0f * s);
    const juce::Rectangle<float> textRow (x0, y0 + ph - t + 5.0f * s, contentWidth, t);
    g.setFont (Fonts::regular().withHeight (16.0f * s));
    g.setColour (colour (3));
    g.drawText ("Version " + juce::String (programVersion), textRow, juce::Justification::topLeft, true);
    g.drawText (credit, textRow, juce::Justification::topRight, true);

    const auto gap = juce::jmin (r, 10.0f * s);
    const auto rule = juce::jmin (r - gap, 2.0f * s);
    g.fillRect (juce::Rectangle<float> (x0, y0 + ph + gap, contentWidth, rule));

    // Nothing on the page looks clickable: it says what a click does.
    const auto hintTop = y0 + ph + gap + rule + gap;
    const auto left = x0, bottom = y0 + h0; // a lambda cannot take the bindings themselves
    const auto rowBelow = [&] (float top) { return juce::Rectangle<float> (left, top, contentWidth, juce::jmax (0.0f, juce::jmin (t, bottom - top))); };
    g.drawText (clickHint, rowBelow (hintTop), juce::Justification::centredTop, true);
    g.drawText (licenceLine, rowBelow (hintTop + t), juce::Justification::centredTop, true);
}

void AboutWindow::resized()
{
    contentWidth = static_cast<float> (3.5 * static_cast<double> (getHeight()));
}

void AboutWindow::setupCallbacks()
{
    // The editor shows and hides this page; it listens to nothing itself.
}
} // namespace Components
