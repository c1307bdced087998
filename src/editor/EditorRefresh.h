// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelarinAudioProcessorEditor;

/** What an editor repaints each frame: only what changed since the frame
    before. The meters, the position marker, the playing time and the track
    name repaint their own few pixels when their values move; everything else
    that paint code reads and that may change without an event telling this
    editor (another instance's restore of the theme or hue, the display scale,
    the hover and menu flags the blocks share, the pointer over a block's grab
    band, the unsaved-changes mark, an unread message) is compared as a cheap
    signature, and only the part that shows it is repainted. A transport at
    rest with nothing changing paints nothing at all. */
class EditorRefresh
{
public:
    explicit EditorRefresh (VelarinAudioProcessorEditor& editor);
    ~EditorRefresh();

    /** One frame: compares and repaints. Returns whether anything changed. */
    bool tick();

private:
    /** What every component paints with: a change repaints the whole editor. */
    struct Look
    {
        juce::uint64 theme = 0;
        double scale = 0.0;
        bool collapsed = false;

        bool operator== (const Look& other) const noexcept
        {
            return theme == other.theme && scale == other.scale && collapsed == other.collapsed;
        }
    };

    /** Where the pointer is, as the blocks read it when they paint. */
    struct Pointer
    {
        juce::Component::SafePointer<juce::Component> under;
        juce::Point<float> position;
        int modifiers = 0;
    };

    /** The pointer's last position inside the editor, as its mouse events
        told it. Asking the display instead (MouseInputSource::getScreenPosition)
        is a round trip that also reads the display's pending events into the
        client's queue, where the event loop, which waits on the connection,
        does not see them until more arrive: the editor would miss the
        pointer's entering and moving. */
    struct PointerEvents : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& e) override { position = e.getScreenPosition().toFloat(); }
        void mouseMove (const juce::MouseEvent& e) override  { position = e.getScreenPosition().toFloat(); }
        void mouseDrag (const juce::MouseEvent& e) override  { position = e.getScreenPosition().toFloat(); }
        void mouseExit (const juce::MouseEvent& e) override  { position = e.getScreenPosition().toFloat(); }

        juce::Point<float> position;
    };

    Look currentLook() const;
    bool followLook();
    bool followRowFlags();
    bool followPointer();
    bool followBarMarks();

    /** Repaints the row's item (a block and its grab band) that holds c, if any. */
    void repaintItemOf (juce::Component* c);

    VelarinAudioProcessorEditor& editor;
    Look shownLook;
    bool shownHovering = false, shownPopupOpen = false;
    Pointer shownPointer;
    PointerEvents pointerEvents;
    bool shownModified = false, shownUnreadReply = false;

    JUCE_DECLARE_NON_COPYABLE (EditorRefresh)
};
