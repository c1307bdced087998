// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/SettingsMenu.h"

#include "editor/Clipboard.h"
#include "editor/PopupItems.h"
#include "model/ArrangementXml.h"
#include "model/Version.h"
#include "model/XmlPrompt.h"
#include "services/Callbacks.h"

#ifndef VELARIN_FEEDBACK_ADDRESS
 // With no address given at build time, "Send Feedback" puts the report on the clipboard.
 #define VELARIN_FEEDBACK_ADDRESS ""
#endif

namespace Components::SettingsMenu
{
namespace
{
    /** A submenu of "On"/"Off" for a bool setting; then runs after each choice. */
    void addSwitch (juce::PopupMenu& menu, const juce::String& title, State& state,
                    const juce::Identifier& key, std::function<void()> then = {})
    {
        juce::PopupMenu sub;
        // The tick shows the value read when the menu is built. Each item's lambda copies key,
        // value and then, but holds state by reference.
        const bool current = state.global->getSetting (key);

        for (const bool value : { true, false })
        {
            sub.addItem (value ? "On" : "Off", true, current == value, [&state, key, value, then]
            {
                state.global->setSetting (key, value);

                if (then)
                    then();
            });
        }

        menu.addSubMenu (title, sub);
    }

    void copy (const juce::String& text)
    {
        Clipboard::copy (text);
    }
} // namespace

// Examples: an empty reply gives an empty Message, so build adds no message item. "hello" is not
// XML and comes back whole with no link. A "response" root with no "message" child also shows the
// whole reply as its text.
Message parseReply (const juce::String& reply)
{
    if (reply.isEmpty())
        return {};

    const auto root = juce::parseXML (reply);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("response"))
        return { reply, {} };

    const auto* message = root->getChildByName ("message");
    const auto* link = root->getChildByName ("link");

    return { message != nullptr ? message->getAllSubText() : reply,
             link != nullptr ? link->getAllSubText() : juce::String() };
}

// showHint is left empty, so the actions that report through it stay silent until an owner sets
// it. The other hooks default to the system browser, file handler and file manager.
Context::Context (State& s, DawInfo& d, AboutWindow& a, ConfirmationWindow& c)
    : state (s),
      dawInfo (d),
      aboutWindow (a),
      confirmationWindow (c),
      openUrl ([] (const juce::URL& url) { url.launchInDefaultBrowser(); }),
      openFile ([] (const juce::File& file) { juce::URL (file).launchInDefaultBrowser(); }),
      revealFile ([] (const juce::File& file) { file.revealToUser(); }),
      feedbackAddress (VELARIN_FEEDBACK_ADDRESS)
{
}

juce::PopupMenu build (Context& context, const Message& message, bool unread)
{
    juce::PopupMenu menu;

    if (message.text.isNotEmpty())
    {
        // The custom item takes the result id messageItemId and is told whether the message is
        // unread and whether it has a link, so the closing handler can open that link.
        menu.addCustomItem (messageItemId,
                            std::make_unique<PopupMenuMessage> (context.state, message.text, unread, message.link.isNotEmpty()),
                            nullptr, "Message");
        menu.addSeparator();
    }

    addItems (menu, context);
    return menu;
}

void addItems (juce::PopupMenu& menu, Context& context)
{
    auto& state = context.state;
    auto& global = *state.global;

    menu.addItem ("About", [&context]
    {
        auto& g = *context.state.global;

        // With UI Sync on, "About" goes through the global goToAbout callback; otherwise only this
        // instance's own window is brought forward.
        if (static_cast<bool> (g.getSetting (g.guisync)))
        {
            g.callbacks.trigger (Callbacks::Global::goToAbout);
        }
        else
        {
            context.aboutWindow.setVisible (true);
            context.aboutWindow.toFront (false);
        }
    });

    menu.addSeparator();

    {
        juce::PopupMenu sub;
        // The stored double is narrowed to float and compared with each choice narrowed the same
        // way. A stored value that is none of the four choices ticks none of them.
        const auto current = static_cast<float> (static_cast<double> (global.getSetting (global.scale)));

        for (const auto& [name, value] : { std::pair { "S", 0.75 }, { "M", 1.0 }, { "L", 1.25 }, { "XL", 1.5 } })
        {
            // In C++17 a lambda cannot capture a structured binding directly, so the value is
            // copied into an init-capture.
            sub.addItem (name, true, current == static_cast<float> (value), [&global, value = value]
            {
                global.setSetting (global.scale, value);
                // The resize callback makes the editors lay themselves out again at the new scale.
                global.callbacks.trigger (Callbacks::Global::resize);
            });
        }

        menu.addSubMenu ("Scale", sub);
    }

    addSwitch (menu, "UI Sync", state, global.guisync, [&global]
    {
        // Only "On" sends every editor home; it does so even when it was on already.
        if (static_cast<bool> (global.getSetting (global.guisync)))
            global.callbacks.trigger (Callbacks::Global::goToHome);
    });

    // A colour change needs the blocks redrawn, so it reuses the arrangement callback.
    addSwitch (menu, "Color Coded Buildings", state, global.colorcoded,
               [&global] { global.callbacks.trigger (Callbacks::Global::arrangement); });

    addSwitch (menu, "Show Help Texts", state, global.showhelp);

    {
        juce::PopupMenu sub;
        const double current = global.posOffset.load();

        // The choices are whole bars, stored as doubles in the atomic posOffset. Setting one
        // triggers no callback.
        for (const int bars : { 0, 1, 2, 4, 8, 16, 32 })
        {
            const auto value = static_cast<double> (bars);
            sub.addItem (juce::String (bars), true, current == value, [&global, value] { global.posOffset = value; });
        }

        menu.addSubMenu ("DAW Start Position", sub);
    }

    // The project's choice, and the one the next new project makes.
    menu.addItem ("Bars Follow Host Meter", true, global.barsFollowHostMeter.load(), [&global]
    {
        // The per-project atomic is flipped, and the new value is also written to the hostmeter
        // setting.
        const auto on = ! global.barsFollowHostMeter.load();
        global.barsFollowHostMeter = on;
        global.setSetting (global.hostmeter, on);
    });

    {
        juce::PopupMenu sub;
        const auto current = static_cast<float> (state.local.beatResolution.load());

        // "FREE" stores the float 0.001 widened, so that its tick compares as a float.
        for (const auto& [name, value] : { std::pair { "FREE", 0.001f }, { "1/4", 0.25f }, { "1/2", 0.5f }, { "1/1", 1.0f } })
        {
            sub.addItem (name, true, current == value, [&state, value = value]
            {
                // The local beatResolution callback tells this instance's listeners about the new
                // grid.
                state.local.beatResolution = static_cast<double> (value);
                state.local.callbacks.trigger (Callbacks::Local::beatResolution);
            });
        }

        menu.addSubMenu ("Part Mutes Resolution", sub);
    }

    addSwitch (menu, "New Tracks Muted", state, global.initmute);

    {
        juce::PopupMenu sub;
        const auto current = global.getSetting (global.guide).toString();

        for (const auto& [name, value] : { std::pair { "Midi Filled", "midi1" }, { "Midi Outline", "midi2" },
                                           { "Audio Full", "wav1" }, { "Audio Half", "wav2" } })
        {
            // The display names map to stored codes, for example "Audio Half" maps to "wav2".
            // Making a juce::String gives the lambda its own copy and a string comparison for the
            // tick.
            const juce::String v (value);
            sub.addItem (name, true, current == v, [&global, v] { global.setSetting (global.guide, v); });
        }

        menu.addSubMenu ("Guide Track", sub);
    }

    {
        juce::PopupMenu sub;
        // The values are in seconds, so 0.0005 is the 0.5 ms choice. The same literals are stored
        // and compared, so the tick matches exactly.
        const double current = state.local.smooth.load();

        for (const auto& [name, value] : { std::pair { "Instant (0 ms)", 0.0 }, { "Fast (0.5 ms)", 0.0005 },
                                           { "Balanced (1 ms)", 0.001 }, { "Slow (5 ms)", 0.005 },
                                           { "Slower (10 ms)", 0.01 } })
        {
            sub.addItem (name, true, current == value, [&state, value = value]
            {
                state.local.smooth = value;
                state.local.callbacks.trigger (Callbacks::Local::smoothing);
            });
        }

        menu.addSubMenu ("Mute Smoothing", sub);
    }

    menu.addItem ("XML Copy", [&context]
    {
        // The XML takes the current arrangement, the host's tempo and the block names.
        copy (ArrangementXml::write (context.state.global->current, context.dawInfo.bpm.load(),
                                     context.state.getBlockNames()));
    });

    // devmode is read when the menu is built. Turning it on affects only menus opened afterwards.
    if (static_cast<bool> (global.getSetting (global.devmode)))
    {
        menu.addSeparator();

        menu.addItem ("Clear Cache", [&context]
        {
            // Every saved arrangement goes with it, so the user confirms first.
            context.confirmationWindow.open ("Delete All Settings And Saved Arrangements?",
                                             [&state = context.state] { clearCache (state); });
        });

        menu.addItem ("Open Cache Folder", [&context]
        {
            const auto file = context.state.global->storage.file;

            if (context.revealFile)
                context.revealFile (file.existsAsFile() ? file : file.getParentDirectory());
        });

        menu.addItem ("Copy Hard Code", [&global] { copy (hardCode (global.current)); });
        menu.addItem ("Copy XML Prompt", [] { copy (ArrangementXml::XML_Prompt); });
    }

    menu.addSeparator();
    menu.addItem ("User Manual", [&context] { openManual (context); });
    menu.addItem ("Send Feedback", [&context] { sendFeedback (context); });
}

juce::String hardCode (const Arrangement& song)
{
    const juce::String line ("\n"), tab ("\t");
    // Removing "/", "&" and "-" turns a genre name into a plain identifier after "Genre::".
    auto genre = juce::String (genreNames[song.genre]).removeCharacters ("/&-");

    juce::String text;
    text << "Arrangement(\"" << song.name << "\", "
         << "Genre::" << genre << ","
         << line << "{" << line;

    // Each block becomes one tab-indented code string, followed by a comma and a newline.
    for (const auto& block : song.blocks)
        text << tab << blockTypeCodeStrings[block.type] << "," << line;

    text << "}," << line << "{ ";

    for (int type = 0; type < Block::numTypes; ++type)
    {
        const auto index = static_cast<size_t> (type);
        // With fewer lengths than Block::numTypes, the missing ones are written as a default
        // Length, so the list always has numTypes entries.
        const auto length = index < song.lengths.size() ? song.lengths[index] : Length {};
        text << lengthCodeStrings[length] << ", ";
    }

    // The result has the shape Arrangement("name", Genre::X, then a block list in braces, then a
    // length list in braces, and ends with "),".
    text << "})," << line;
    return text;
}

juce::String feedbackReport (const State& state)
{
    juce::String report;
    report << "Velarin feedback" << "\n"
           << "Version: " << programVersion << "\n"
           << "Host: " << juce::PluginHostType().getHostDescription() << "\n"
           << "System: " << juce::SystemStats::getOperatingSystemName() << "\n"
           << "Key: " << state.global->toKey() << "\n\n"
           << "What happened, and what did you expect?" << "\n";
    return report;
}

void sendFeedback (Context& context)
{
    const auto report = feedbackReport (context.state);

    // Without a feedback address the report goes to the clipboard. The hint only appears if the
    // owner has set showHint.
    if (context.feedbackAddress.isEmpty())
    {
        copy (report);

        if (context.showHint)
            context.showHint ("A feedback report is on the clipboard: paste it into your message.");

        return;
    }

    if (context.openUrl)
        context.openUrl (juce::URL ("mailto:" + context.feedbackAddress
                                    + "?subject=" + juce::URL::addEscapeChars ("Velarin feedback", true)
                                    + "&body=" + juce::URL::addEscapeChars (report, true)));
}

void openManual (Context& context)
{
    const auto file = AboutWindow::writeManual();

    // writeManual signals failure with a default File, which this comparison detects.
    if (file == juce::File())
    {
        if (context.showHint)
            context.showHint ("The manual could not be written to the program's folder.");

        return;
    }

    if (context.openFile)
        context.openFile (file);
}

void clearCache (State& state)
{
    auto& global = *state.global;

    {
        // Other threads read the settings under this lock.
        const juce::ScopedLock sl (global.settings.lock);

        // The cast reaches the CacheFile's optional clear hook. When the hook is empty, only the
        // file is deleted.
        auto& settingsFile = static_cast<Cache::CacheFile&> (global.settings);

        if (settingsFile.clear)
            settingsFile.clear();

        global.settings.file.deleteFile();
    }

    // The scale and the help texts fall back to their defaults.
    global.refreshCachedSettings();

    {
        // Held so that the save thread cannot write the old keys back in between.
        const juce::ScopedLock sl (global.storage.lock);

        if (global.storage.clear)
            global.storage.clear();

        global.storage.file.deleteFile();
    }

    // The arrangements are reloaded once the storage is empty, and then listeners are told to
    // redraw.
    global.refreshArrangements();
    global.callbacks.trigger (Callbacks::Global::arrangement);
}
} // namespace Components::SettingsMenu
