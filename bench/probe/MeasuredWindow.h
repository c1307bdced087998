// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The area the windows below have painted, in pixels of the screen. */
struct PaintedArea
{
    std::int64_t pixels = 0;
    int paints = 0;
};

/** On Linux a window's repaint manager asks the window's own look-and-feel
    for the context of every paint, with exactly the region it is about to
    paint; this one adds that region's area up before making the usual context. */
class PaintCountingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit PaintCountingLookAndFeel (PaintedArea& areaToAddTo) : area (areaToAddTo) {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& clip) override
    {
        // The list's rectangles never overlap.
        for (const auto& rectangle : clip)
            area.pixels += static_cast<std::int64_t> (rectangle.getWidth()) * rectangle.getHeight();

        ++area.paints;
        return juce::LookAndFeel_V4::createGraphicsContext (image, origin, clip);
    }

private:
    PaintedArea& area;
};

/** A top-level window of its own around one editor, as a host shows a plug-in's editor. */
class MeasuredWindow : public juce::Component
{
public:
    MeasuredWindow (juce::Component& editor, juce::Point<int> position, PaintedArea& area)
        : lookAndFeel (area)
    {
        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (editor);
        setBounds (editor.getBounds().withPosition (position));
        editor.setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~MeasuredWindow() override
    {
        removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    void childBoundsChanged (juce::Component* child) override
    {
        setSize (child->getWidth(), child->getHeight());
    }

private:
    PaintCountingLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (MeasuredWindow)
};
