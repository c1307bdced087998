// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/bars/AboutWindow.h"
#include "editor/bars/ConfirmationWindow.h"
#include "plugin/DawInfo.h"

#include <functional>

/** The settings menu the top bar's logo opens: every global preference, the
    developer tools while "devmode" is on, the manual and feedback. Built by
    functions so that its contents and actions can be walked without a screen. */
namespace Components::SettingsMenu
{
/** The result id of the message item, which opens the reply's link when it has one. */
constexpr int messageItemId = 404;

/** What the usage-report reply says and where its message leads. */
struct Message
{
    juce::String text;
    juce::String link;
};

/** Reads a reply: a "response" root gives its "message" and "link" children;
    anything else is shown whole, without a link. */
Message parseReply (const juce::String& reply);

/** What the menu's actions reach besides the instance's State. The hooks into
    the system default to the real ones; tests replace them. */
struct Context
{
    Context (State& state, DawInfo& dawInfo, AboutWindow& aboutWindow, ConfirmationWindow& confirmationWindow);

    State& state;
    DawInfo& dawInfo;
    AboutWindow& aboutWindow;
    ConfirmationWindow& confirmationWindow;

    /** Tells the user briefly what an action did; skipped when empty. */
    std::function<void (const juce::String&)> showHint;
    std::function<void (const juce::URL&)> openUrl;
    std::function<void (const juce::File&)> openFile;
    std::function<void (const juce::File&)> revealFile;

    /** Where "Send Feedback" writes to, the build's VELARIN_FEEDBACK_ADDRESS;
        empty puts a report on the clipboard instead. */
    juce::String feedbackAddress;
};

/** The whole menu: the message item and a separator when message has text, then the items. */
juce::PopupMenu build (Context& context, const Message& message, bool unread);

/** The menu's entries from "About" to "Send Feedback", ticked by the current values. */
void addItems (juce::PopupMenu& menu, Context& context);

/** The arrangement as a C++ initialiser of the included arrangements' table. */
juce::String hardCode (const Arrangement& song);

/** What a bug report needs: version, host, operating system and the current share key. */
juce::String feedbackReport (const State& state);

/** Mails the report to the feedback address, or copies it and says so. */
void sendFeedback (Context& context);

/** Writes the manual that ships with the plug-in and opens it. */
void openManual (Context& context);

/** Forgets every setting and every saved arrangement, in memory and on disk,
    and shows the included arrangements again. */
void clearCache (State& state);
} // namespace Components::SettingsMenu
