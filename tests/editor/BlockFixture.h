// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/BlockComponent.h"
#include "editor/bars/ConfirmationWindow.h"
#include "services/Callbacks.h"

#include "MouseEvents.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace juce
{
// Failures then show colours as AARRGGBB and rectangles as x y w h.
inline void PrintTo (const Colour& colour, std::ostream* os) { *os << colour.toDisplayString (true); }
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

inline std::ostream& operator<< (std::ostream& os, const MuteMask& m)
{
    return os << "{" << (m.muted ? "muted" : "audible") << ", " << m.begin << ", " << m.end << ", " << m.length << "}";
}

/** A row of block components over a small song, with the mouse driven by hand.

    Blocks are 200 × 140 pixels: at scale 1 the building stands in rows 20 to
    100 (a height of 7 reaches row 20) on a label strip in rows 100 to 140.
    Verse blocks are 4 bars long, Chorus 8, Outro 4. */
class BlockFixture : public StateFixture
{
protected:
    using T = Block::Type;

    static constexpr int width = 200, height = 140;

    void SetUp() override
    {
        StateFixture::SetUp();
        confirmationWindow = std::make_unique<Components::ConfirmationWindow> (*state);
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });
    }

    void TearDown() override
    {
        blocks.clear();
        confirmationWindow.reset();
        StateFixture::TearDown();
    }

    Arrangement& song() { return state->global->current; }

    /** Makes types the current, unmodified song, with every type audible over
        its whole length, and a component for each block. */
    void load (const std::vector<T>& types, Genre genre = Genre::PopRockDisco)
    {
        blocks.clear();
        const std::vector<Length> lengths { Length::Four, Length::Eight, Length::Sixteen, Length::Eight,
                                            Length::Four, Length::Four, Length::Four, Length::One };
        state->global->fromKey (Arrangement ("Test", genre, types, lengths).encryptRAW (Arrangement::ownUserName));
        song().modified = false;

        state->local.blockMarks = {};
        state->local.hovering = false;
        state->local.popupOpen = false;
        state->local.collapsed = false;

        for (int t = 0; t < Block::numTypes; ++t)
        {
            const auto bars = (double) song().barsOf (T (t));
            state->local.setMuteMask (T (t), { false, 0.0, bars, bars });
        }

        makeRow();
    }

    /** A fresh component for every block of the song, as the main window's rebuild makes them. */
    void makeRow()
    {
        blocks.clear();

        for (int i = 0; i < (int) song().blocks.size(); ++i)
        {
            blocks.push_back (std::make_unique<Components::BlockComponent> (*state, i, *confirmationWindow));
            blocks.back()->setBounds (0, 0, width, height);
        }
    }

    Components::BlockComponent& block (int index) { return *blocks[(size_t) index]; }

    MuteMask mask (T type) const { return state->local.getMuteMask (type); }

    /** Sets a mask and lets every component reload, as an edit elsewhere would. */
    void setMask (T type, const MuteMask& m)
    {
        state->local.setMuteMask (type, m);
        state->local.callbacks.trigger (Callbacks::Local::reloadBlocks);
    }

    const BlockMarks& marks (T type) const { return state->local.blockMarks[(size_t) type]; }

    std::vector<T> types()
    {
        std::vector<T> result;

        for (const auto& b : song().blocks)
            result.push_back (b.type);

        return result;
    }

    /** The column of a bar of the block (the component is as wide as the building). */
    static float columnOf (double bar, int bars) { return (float) (bar / bars * width); }

    // The mouse, as the framework delivers it: moves and drags count once per timer tick.
    static void move (Components::BlockComponent& b, float x, float y, juce::ModifierKeys mods = Mouse::none)
    {
        b.moveReady = true;
        b.mouseMove (mouseEventAt (b, { x, y }, mods));
    }

    static void drag (Components::BlockComponent& b, float x, float y)
    {
        b.moveReady = true;
        b.mouseDrag (mouseEventAt (b, { x, y }, Mouse::left));
    }

    static void press (Components::BlockComponent& b, float x, float y, juce::ModifierKeys mods = Mouse::left)
    {
        b.mouseDown (mouseEventAt (b, { x, y }, mods));
    }

    static void release (Components::BlockComponent& b, float x, float y)
    {
        b.mouseUp (mouseEventAt (b, { x, y }, Mouse::none));
    }

    /** Moves there first, as a real pointer does, then presses and releases. */
    static void click (Components::BlockComponent& b, float x, float y, juce::ModifierKeys mods = Mouse::left)
    {
        move (b, x, y);
        press (b, x, y, mods);
        release (b, x, y);
    }

    /** Runs the message loop until done() holds (menus close through posted messages). */
    template <typename Predicate>
    static bool pumpUntil (Predicate done)
    {
        for (int i = 0; i < 500 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }

    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    std::unique_ptr<Components::ConfirmationWindow> confirmationWindow;
    std::vector<std::unique_ptr<Components::BlockComponent>> blocks;
};

namespace BlockPoints
{
// At scale 1, on a Verse block (heights 3 and 3: the roof is at row 65.7).
inline constexpr float roofY = 20.0f + 80.0f * 4.0f / 7.0f;
inline const juce::Point<float> inBuilding { 100.0f, 85.0f };
inline const juce::Point<float> onLabel { 100.0f, 125.0f };
inline const juce::Point<float> inKnobZone { 100.0f, roofY - 8.0f };
inline const juce::Point<float> onLeftKnob { 5.0f, roofY - 6.0f };
inline const juce::Point<float> onRightKnob { 195.0f, roofY - 6.0f };
inline const juce::Point<float> inSky { 100.0f, 10.0f };
inline const juce::Point<float> onBeginHandle { 3.0f, 90.0f };
inline const juce::Point<float> onEndHandle { 197.0f, 90.0f };
} // namespace BlockPoints
