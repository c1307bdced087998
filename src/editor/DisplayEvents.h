// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Events the display has sent that nobody dispatches yet.

    On X11 the event loop waits on the display connection's socket. Any call
    that asks the display something (the framework's tooltip window asks
    where the pointer is, several times a second) also reads the events that
    arrived meanwhile into the connection's own queue, where the loop does not
    see them: while the editor itself sends nothing to the display, the last
    entering, moving or leaving of the pointer can wait there until the next
    event arrives. An editor that paints only what changes sends little, so
    its frame tick dispatches them. */
namespace DisplayEvents
{
/** Dispatches the events already read from the display; asks the display
    nothing. Does nothing where there is no such queue. Message thread only. */
void dispatchQueued();
} // namespace DisplayEvents
