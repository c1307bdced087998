// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Clipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <poll.h>
 #include <unistd.h>

namespace
{
/** Owns the CLIPBOARD and PRIMARY selections with a window of its own, on a
    connection of its own that only its thread uses, and answers every
    request for their text: other programs', and the framework's, whose
    paste waits for the answer on the message thread. */
class SelectionOwner : private juce::Thread
{
public:
    // Opens its own display connection, a wake pipe and a tiny window, then starts the thread; if
    // the connection or the pipe fails, no thread runs, isUsable() stays false and the framework's
    // clipboard is used instead.
    SelectionOwner() : juce::Thread ("Velarin - Clipboard")
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr || pipe (wakePipe) != 0)
            return;

        // The window is never mapped in this code; it only serves as the owner that other clients
        // address their selection requests to.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom (display, "CLIPBOARD", False);
        utf8String = XInternAtom (display, "UTF8_STRING", False);
        text = XInternAtom (display, "TEXT", False);
        targets = XInternAtom (display, "TARGETS", False);
        XFlush (display);
        startThread();
    }

    ~SelectionOwner() override
    {
        if (isThreadRunning())
        {
            // The wake byte makes the thread's poll return at once instead of after its 100 ms
            // timeout, so stopping rarely needs the two seconds allowed.
            signalThreadShouldExit();
            wake();
            stopThread (2000);
        }

        for (auto fd : wakePipe)
            if (fd >= 0)
                close (fd);

        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isUsable() const { return isThreadRunning(); }

    void copy (const juce::String& newContent)
    {
        {
            const juce::ScopedLock sl (lock);
            content = newContent;
            ownershipWanted = true;

            // Ours from now on, as far as this program's own pastes go, until
            // another program takes the clipboard.
            owning = true;
            // Reset before waking the thread, so the wait below only ends on a signal sent for
            // this copy, or after 500 ms.
            ownershipTaken.reset();
        }

        wake();

        // A paste elsewhere right after a copy must find the new owner: the
        // thread takes the selections within a moment.
        ownershipTaken.wait (500);
    }

    /** The text while this program owns the clipboard; nothing otherwise. */
    std::optional<juce::String> ownText() const
    {
        const juce::ScopedLock sl (lock);

        if (owning)
            return content;

        return {};
    }

    static SelectionOwner& get()
    {
        static SelectionOwner owner;
        return owner;
    }

private:
    // A single byte per call; several wakes before the thread reads coalesce, since the thread
    // drains up to 64 bytes at a time.
    void wake()
    {
        const char byte = 1;

        if (wakePipe[1] >= 0)
            [[maybe_unused]] const auto written = write (wakePipe[1], &byte, 1);
    }

    void run() override
    {
        // Slot 0 is the display socket and slot 1 the wake pipe; only slot 1's result is read,
        // because Xlib itself is asked what is pending.
        pollfd fds[2] = { { ConnectionNumber (display), POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        while (! threadShouldExit())
        {
            // Events Xlib has already read into its queue no longer show on the socket, so poll is
            // skipped when any are pending; the 100 ms timeout bounds how long an exit request can
            // go unnoticed.
            if (XPending (display) == 0)
                poll (fds, 2, 100);

            if ((fds[1].revents & POLLIN) != 0)
            {
                char drained[64];
                [[maybe_unused]] const auto read = ::read (wakePipe[0], drained, sizeof (drained));
                // Cleared by hand because poll is skipped on later passes whenever events are
                // pending, and a stale flag would trigger another read on a drained pipe.
                fds[1].revents = 0;
            }

            takeOwnershipIfWanted();

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == SelectionRequest)
                    answer (event.xselectionrequest);
                else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard)
                    setOwning (false);
            }
        }
    }

    void takeOwnershipIfWanted()
    {
        {
            const juce::ScopedLock sl (lock);

            if (! ownershipWanted)
                return;

            ownershipWanted = false;
        }

        XSetSelectionOwner (display, clipboard, window, CurrentTime);
        XSetSelectionOwner (display, XA_PRIMARY, window, CurrentTime);
        // copy() already assumed ownership; this checks with the server and drops it if another
        // client holds CLIPBOARD after all.
        setOwning (XGetSelectionOwner (display, clipboard) == window);
        XFlush (display);
        // Signalled even when ownership failed, so copy() never waits the full 500 ms for a
        // failure.
        ownershipTaken.signal();
    }

    void setOwning (bool isOwning)
    {
        const juce::ScopedLock sl (lock);
        owning = isOwning;
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None; // refused, unless filled below

        // Old clients name no property: the target's name serves as one.
        const auto property = request.property != None ? request.property : request.target;

        if (request.target == targets)
        {
            // Format 32 with Atom elements; the count of 4 must match this array's length.
            const Atom offered[] = { targets, utf8String, XA_STRING, text };
            XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (offered), 4);
            reply.property = property;
        }
        else if (request.target == utf8String || request.target == XA_STRING || request.target == text)
        {
            juce::String current;

            {
                const juce::ScopedLock sl (lock);
                // Copied under the lock so that copy() on another thread can replace content while
                // the bytes are being sent.
                current = content;
            }

            // STRING is Latin-1 by its definition; the others carry UTF-8.
            const auto bytes = request.target == XA_STRING ? toLatin1 (current) : std::string (current.toRawUTF8());
            const auto type = request.target == XA_STRING ? XA_STRING : utf8String;
            XChangeProperty (display, request.requestor, property, type, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (bytes.data()), static_cast<int> (bytes.size()));
            reply.property = property;
        }

        // Tells the requestor the property is ready, or with property None that the target was
        // refused; any target not handled above is refused.
        XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
        XFlush (display);
    }

    static std::string toLatin1 (const juce::String& s)
    {
        std::string latin1;

        for (auto p = s.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            // Code points above 255 cannot be stored in Latin-1: "é" (233) becomes byte 233, while
            // "€" (8364) becomes '?'.
            latin1 += c < 256 ? static_cast<char> (c) : '?';
        }

        return latin1;
    }

    Display* display = nullptr;
    ::Window window = 0;
    Atom clipboard = None, utf8String = None, text = None, targets = None;
    int wakePipe[2] = { -1, -1 };

    // Guards content and both flags, which copy() and ownText() on other threads share with the
    // selection thread.
    juce::CriticalSection lock;
    juce::WaitableEvent ownershipTaken;
    juce::String content;
    bool ownershipWanted = false, owning = false;
};
} // namespace

namespace Clipboard
{
void copy (const juce::String& textToCopy)
{
    auto& owner = SelectionOwner::get();

    // Falls back to the framework's clipboard when the constructor could not start the thread.
    if (owner.isUsable())
        owner.copy (textToCopy);
    else
        juce::SystemClipboard::copyTextToClipboard (textToCopy);
}

juce::String paste()
{
    // While this program owns the clipboard, its own text is returned directly, with no request to
    // the display and no wait for the selection thread to answer.
    if (const auto own = SelectionOwner::get().ownText())
        return *own;

    return juce::SystemClipboard::getTextFromClipboard();
}
} // namespace Clipboard

#else

namespace Clipboard
{
// Without X11 there is no selection owner, so copy and paste go straight to the framework.
void copy (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); }
juce::String paste()                 { return juce::SystemClipboard::getTextFromClipboard(); }
} // namespace Clipboard

#endif
