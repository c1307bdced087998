// SPDX-License-Identifier: GPL-3.0-or-later
// How well everything the editor paints stands out from what it is painted on,
// in both themes, at every hue the palette offers and in the base colours:
// text at least 4.5 : 1, icons, frames and other graphics at least 3 : 1.
// First as a table of the theme slots each painter uses, then as painted.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "services/Contrast.h"

#include "BinaryData.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** A colour as a painter puts it down, in one state of a theme. */
using Paint = std::function<juce::Colour (const Theme&)>;

Paint slot (int n)
{
    return [n] (const Theme& theme) { return theme.getColour (n); };
}

Paint slot (int n, juce::uint8 alpha)
{
    return [n, alpha] (const Theme& theme) { return theme.getColour (n).withAlpha (alpha); };
}

Paint fixed (juce::Colour colour)
{
    return [colour] (const Theme&) { return colour; };
}

/** top painted over bottom. */
Paint over (Paint top, Paint bottom)
{
    return [top, bottom] (const Theme& theme) { return bottom (theme).overlaidWith (top (theme)); };
}

/** The main window's sky at a height (0 its top edge, 1 its bottom edge). */
Paint sky (float height)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::sky_png, BinaryData::sky_pngSize);
    const auto colour = picture.getPixelAt (picture.getWidth() / 2, juce::roundToInt (height * static_cast<float> (picture.getHeight() - 1)));
    return fixed (colour);
}

/** A block of type t with colour coding on: the block slot tinted as the block component tints it. */
Paint tinted (int t)
{
    const auto tint = Colors::vl_orange.withRotatedHue (static_cast<float> (t + 1) * 0.125f);
    return over (fixed (tint.withAlpha (static_cast<juce::uint8> ((tint.getAlpha() + 1) / 2))), slot (6));
}

/** The keyboard's focus ring over background: a bright band (slot 7) between
    dark ones (slot 1), of which the eye finds the one that stands out more. */
Paint focusRingOn (Paint background)
{
    return [background] (const Theme& theme)
    {
        return Contrast::legibleOn (background (theme), theme.getColour (7), theme.getColour (1), Contrast::forGraphics);
    };
}

const juce::Colour white { 0xFFFFFFFF };

// Menus, lists and dialogs fill with slot 0 at alpha 0xEC. They open over the
// editor's own navy; their text is checked over white too, the worst that can
// lie under a menu reaching out of the editor.
const Paint menu = over (slot (0, 0xEC), slot (0));
const Paint menuOverWhite = over (slot (0, 0xEC), fixed (white));

struct Element
{
    const char* name;
    Paint foreground, background;
    double minimum;
};

constexpr auto text = Contrast::forText;
constexpr auto graphics = Contrast::forGraphics;

std::vector<Element> elements()
{
    std::vector<Element> table {
        // Captioned buttons (home bar, page bars, dialogs): caption on the face, the frame on the bar.
        { "button caption at rest", slot (11), slot (13), text },
        { "button caption under the mouse", slot (11), slot (14), text },
        { "button caption pressed", slot (11), slot (15), text },
        { "button frame", slot (12), slot (0), graphics },
        { "arrow of a box's step button at rest", slot (11), slot (13), graphics },
        { "arrow of a box's step button under the mouse", slot (11), slot (14), graphics },
        { "arrow of a box's step button pressed", slot (11), slot (15), graphics },

        // Icons on the bars: palette, guide track, collapse, and the corner resizer.
        { "icon at rest", slot (23), slot (0), graphics },
        { "icon under the mouse or pressed", slot (12), slot (0), graphics },
        { "corner resizer at rest", slot (23), slot (0), graphics },
        { "corner resizer under the mouse", slot (12), slot (0), graphics },
        { "level meter", slot (26), slot (0), graphics },
        { "playing time", slot (12), slot (0), text },
        { "notice over the page bar", slot (3), slot (0), text },
        { "unread-reply dot by the logo", slot (7), slot (0), graphics },

        // The genre and arrangement boxes, and the framework's combo boxes.
        { "box against the bar", slot (17), slot (0), graphics },
        { "box text", slot (19), slot (17), text },
        { "box text under the mouse", slot (20), slot (18), text },
        { "box search text", slot (20), slot (17), text },
        { "box arrow", slot (19), slot (17), graphics },
        { "framework box arrow", slot (17), slot (19), graphics },
        { "framework box arrow under the mouse", slot (18), slot (20), graphics },
        { "unsaved-changes mark on the box", slot (1), slot (17), text },
        { "unsaved-changes mark under the mouse", slot (1), slot (18), text },
        { "caret in a box", slot (0), slot (17), graphics },

        // Popup menus, the boxes' lists and the settings menu's message.
        { "menu text", slot (3), menuOverWhite, text },
        { "menu caption", [] (const Theme& t) { return t.getColour (3).withMultipliedAlpha (0.65f); }, menuOverWhite, text },
        { "highlighted menu item", slot (23), menu, graphics },
        { "highlighted menu item text", slot (3), slot (23), text },
        { "highlighted Delete item", slot (16), menu, graphics },
        { "highlighted Delete item text", slot (3), slot (16), text },
        { "menu separator", slot (23), menu, graphics },
        { "tick of a ticked item", slot (22), menu, graphics },
        { "tick of a highlighted ticked item", slot (22), slot (23), graphics },
        { "unread message dot", slot (22), menu, graphics },
        { "list scroll bar", fixed (white.withAlpha (static_cast<juce::uint8> (0xD9))), menu, graphics },
        { "tooltip text", slot (4), slot (21), text },

        // Dialogs and pages.
        { "dialog message", slot (3), menuOverWhite, text },
        { "dialog field text", slot (0), slot (6), text },
        { "dialog field caret", slot (0), slot (6), graphics },
        { "about page text", slot (3), slot (0), text },
        { "import and export field text", slot (0), slot (6), text },
        { "field hint", slot (0, 0xA0), slot (6), text },
        { "Invalid Key! warning", slot (16), slot (6), text },
        { "drag caption of the picture", slot (0), slot (7), text },
        { "frame of the picture under the mouse", slot (7), slot (0), graphics },
        { "titles on the picture", slot (3), sky (0.0f), text },

        // The block row.
        { "track name over the sky", slot (3), sky (0.0f), text },
        { "track name low over the sky", slot (3), sky (0.15f), text },
        { "curtain handle at rest, in the sky", slot (3), sky (0.0f), graphics },
        { "curtain handle at rest, low in the sky", slot (3), sky (0.2f), graphics },
        { "curtain handle's outline, over a building", slot (1), slot (6), graphics },
        { "curtain handle under the mouse", slot (10), sky (0.0f), graphics },
        { "veil over a muted block", over (slot (2), slot (6)), slot (6), graphics },
        { "block handle at rest", slot (9), slot (6), graphics },
        { "block label text in the base colours", slot (0), slot (6), text },
        { "focus ring in the sky", focusRingOn (sky (0.0f)), sky (0.0f), graphics },
        { "focus ring in the sky veiled by the curtain", focusRingOn (over (slot (2), sky (0.0f))), over (slot (2), sky (0.0f)), graphics },
        { "focus ring on a building", focusRingOn (slot (6)), slot (6), graphics },
        { "focus ring on a veiled building", focusRingOn (over (slot (2), slot (6))), over (slot (2), slot (6)), graphics },
        { "focus ring on the label strip", focusRingOn (slot (8)), slot (8), graphics },
    };

    for (int t = 0; t < Block::numTypes; ++t)
    {
        table.push_back ({ "focus ring on a colour-coded building", focusRingOn (tinted (t)), tinted (t), graphics });
        table.push_back ({ "block handle at rest on a colour-coded block", slot (9), tinted (t), graphics });
        table.push_back ({ "block label text in the base colours, colour-coded", slot (0), tinted (t), text });
    }

    return table;
}

/** One look of a theme: a hue of the palette, or the base colours. */
struct Look
{
    juce::String name;
    Theme theme;
};

std::vector<Look> everyLook()
{
    std::vector<Look> looks;

    for (const auto& builtIn : { Theme (Themes::Normal()), Theme (Themes::Modern()) })
    {
        for (int step = 0; step < 8; ++step)
        {
            Look look { builtIn.name + " at hue " + juce::String (step * 0.125), builtIn };
            look.theme.applyHue (static_cast<float> (step) * 0.125f);
            looks.push_back (look);
        }

        Look base { builtIn.name + " in its base colours", builtIn };
        base.theme.applyHue (0.375f);
        base.theme.useBaseColours = true;
        looks.push_back (base);
    }

    return looks;
}
} // namespace

TEST (ContrastTable, EverythingStandsOutInBothThemesAtEveryHueAndInTheBaseColours)
{
    for (const auto& look : everyLook())
    {
        for (const auto& element : elements())
        {
            const auto foreground = element.foreground (look.theme);
            const auto background = element.background (look.theme);

            EXPECT_GE (Contrast::ratio (foreground, background), element.minimum)
                << element.name << ", " << look.name << ": " << foreground.toDisplayString (true)
                << " on " << background.toDisplayString (true);
        }
    }
}

//==============================================================================
namespace
{
/** The strongest contrast of any pixel in area with background: what the eye
    finds of whatever is painted there. */
double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    double strongest = 1.0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, Contrast::ratio (image.getPixelAt (x, y), background));

    return strongest;
}

class PaintedContrastTest : public FreshUserFolder
{
};
} // namespace

TEST_F (PaintedContrastTest, IconsTextsAndHandlesStandOutAsTheEditorPaintsThem)
{
    struct Case
    {
        const char* theme;
        float hue;
        bool baseColours;
    };

    const Case cases[] {
        { "Normal", 0.0f, false }, { "Normal", 0.25f, false }, { "Normal", 0.375f, false }, { "Modern", 0.0f, false },
        { "Modern", 0.625f, false }, { "Modern", 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.theme) + " at hue " + juce::String (c.hue) + (c.baseColours ? ", base colours" : ""));

        VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
        auto& state = processor.state;
        state.global->setSetting (state.global->scale, 1.5);

        if (juce::String (c.theme) == "Modern")
            state.setTheme (Themes::Modern());

        state.local.hue = c.hue;
        state.local.theme.applyHue (c.hue);
        state.local.theme.useBaseColours = c.baseColours;

        const std::unique_ptr<VelarinAudioProcessorEditor> editor (dynamic_cast<VelarinAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        auto areaOf = [&editor] (juce::Component& component) { return editor->getLocalArea (&component, component.getLocalBounds()); };
        auto pixel = [&image] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

        const auto bar = state.local.theme.getColour (0);
        auto& home = editor->topBar.homeBar;
        const auto& rightBar = editor->rightBar;
        auto& curtain = editor->mainWindow.muteCurtain;
        ASSERT_NE (editor->resizableCorner, nullptr);

        // The playing time: the bottom square of the right bar.
        const auto time = areaOf (editor->rightBar).removeFromBottom (rightBar.getWidth());

        // The middle of each triangle (away from its outline and from the
        // position marker at the song's start), and the sky just beyond its tip.
        auto handle = [&] (const Components::MuteHandle& h)
        {
            const auto bounds = editor->getLocalArea (&curtain, h.path.getBounds().getSmallestIntegerContainer());
            const auto third = bounds.getWidth() / 3;
            const auto middle = juce::Point<int> (h.isBegin ? bounds.getX() + third : bounds.getRight() - third, bounds.getCentreY());
            const auto beside = h.isBegin ? bounds.getRight() + 4 : bounds.getX() - 5;
            return std::pair { juce::Rectangle<int> (3, 3).withCentre (middle), pixel ({ beside, bounds.getCentreY() }) };
        };

        // The first block's name, on its label strip beside the name.
        auto* block = editor->mainWindow.findBlockComponent (0);
        ASSERT_NE (block, nullptr);
        const auto blockName = editor->getLocalArea (block, block->description.getBounds());
        const auto labelStrip = pixel (editor->getLocalPoint (block, block->getLabelArea().getBottomLeft() + juce::Point<int> (3, -3)));

        const auto [beginHandle, skyByBegin] = handle (curtain.beginHandle);
        const auto [endHandle, skyByEnd] = handle (curtain.endHandle);

        struct Check
        {
            const char* what;
            juce::Rectangle<int> area;
            juce::Colour background;
            double minimum;
        };

        const Check checks[] {
            { "palette icon", areaOf (editor->leftBar.paletteButton), bar, graphics },
            { "guide icon", areaOf (home.guideButton), bar, graphics },
            { "collapse icon", areaOf (editor->rightBar.collapseButton), bar, graphics },
            { "corner resizer", areaOf (*editor->resizableCorner), bar, graphics },
            { "playing time", time, bar, text },
            { "genre box text", areaOf (home.genreBox.label), pixel (areaOf (home.genreBox.boxButton).getTopLeft() + juce::Point<int> (2, 2)), text },
            { "arrangement box text", areaOf (home.arrangementBox.label), pixel (areaOf (home.arrangementBox.boxButton).getTopLeft() + juce::Point<int> (2, 2)), text },
            { "curtain's begin handle", beginHandle, skyByBegin, graphics },
            { "curtain's end handle", endHandle, skyByEnd, graphics },
            { "block name", blockName, labelStrip, text },
        };

        for (const auto& check : checks)
            EXPECT_GE (strongestContrast (image, check.area, check.background), check.minimum)
                << check.what << " in " << check.area.toString() << " on " << check.background.toDisplayString (true);
    }
}
