// SPDX-License-Identifier: GPL-3.0-or-later
// A process holding the program's shared state, as a host or the standalone
// app holds it, driven line by line through its standard input, for
// LibrarySharingTest. Its HOME is the test's scratch folder. Fields of a
// command are separated by "|"; every command is answered by one line.
//
//   save|NAME          the current song saved under NAME ("Save As...")  -> "saved NAME"
//   rename|OLD|NEW     the entry OLD renamed to NEW ("Rename")          -> "renamed NEW" or "missing OLD"
//   delete|NAME        the entry NAME deleted ("Delete")                -> "deleted NAME" or "missing NAME"
//   list               the library as it is shown (looked up on disk first) -> "list|NAME|NAME|..."
//   wait|NAME          waits, without asking, until NAME is in the library -> "seen NAME" or "missing NAME"
//   gone|NAME          waits, without asking, until NAME is not            -> "gone NAME" or "still NAME"
//   quit               the shared state ends as when the last instance goes -> "bye"

#include "services/GlobalState.h"

#include <poll.h>
#include <unistd.h>

#include <string>

namespace
{
void report (const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    [[maybe_unused]] const auto written = ::write (STDOUT_FILENO, text.data(), text.size());
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The next line of the standard input, handling messages while none comes;
    false at its end. */
bool readLine (juce::String& line)
{
    static std::string pending;

    for (;;)
    {
        if (const auto end = pending.find ('\n'); end != std::string::npos)
        {
            line = juce::String::fromUTF8 (pending.data(), static_cast<int> (end));
            pending.erase (0, end + 1);
            return true;
        }

        pollfd poller { STDIN_FILENO, POLLIN, 0 };

        if (::poll (&poller, 1, 0) <= 0)
        {
            pump (5);
            continue;
        }

        char buffer[1024];
        const auto n = ::read (STDIN_FILENO, buffer, sizeof (buffer));

        if (n <= 0)
            return false;

        pending.append (buffer, static_cast<size_t> (n));
    }
}

const EncryptedArrangement* findEntry (const Global::State& state, const juce::String& name)
{
    for (const auto& entry : state.library)
        if (Global::State::displayName (entry) == name)
            return &entry;

    return nullptr;
}

/** The current song under another name, as the home bar saves it. */
EncryptedArrangement currentNamed (const Global::State& state, const juce::String& name)
{
    Arrangement copy (state.current);
    copy.name = name;
    return EncryptedArrangement (copy.encryptRAW (Arrangement::ownUserName));
}

/** A library entry under another name, as the home bar renames it. */
EncryptedArrangement entryNamed (const EncryptedArrangement& entry, const juce::String& name)
{
    auto copy = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    copy.decrypt (entry);
    copy.name = name;
    return EncryptedArrangement (copy.encryptRAW (Arrangement::ownUserName));
}

juce::String listOf (const Global::State& state)
{
    juce::StringArray names ("list");

    for (const auto& entry : state.library)
        names.add (Global::State::displayName (entry));

    return names.joinIntoString ("|");
}

juce::String run (std::unique_ptr<Global::State>& state, const juce::StringArray& command)
{
    const auto& verb = command[0];

    if (verb == "save")
    {
        state->saveArrangement (currentNamed (*state, command[1]));
        return "saved " + command[1];
    }

    if (verb == "rename" || verb == "delete")
    {
        state->refreshLibraryFromDisk();
        const auto* entry = findEntry (*state, command[1]);

        if (entry == nullptr)
            return "missing " + command[1];

        const auto stored = *entry;
        state->deleteArrangement (stored);

        if (verb == "delete")
            return "deleted " + command[1];

        state->saveArrangement (entryNamed (stored, command[2]));
        return "renamed " + command[2];
    }

    if (verb == "list")
    {
        state->refreshLibraryFromDisk();
        return listOf (*state);
    }

    if (verb == "wait" || verb == "gone")
    {
        // Only the save threads and the message loop bring the change: nothing asks.
        const auto wanted = verb == "wait";

        for (int i = 0; i < 1000 && (findEntry (*state, command[1]) != nullptr) != wanted; ++i)
            pump (10);

        const auto present = findEntry (*state, command[1]) != nullptr;

        if (wanted)
            return (present ? "seen " : "missing ") + command[1];

        return (present ? "still " : "gone ") + command[1];
    }

    if (verb == "quit")
    {
        state.reset();
        return "bye";
    }

    return "unknown " + verb;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto state = std::make_unique<Global::State>();
    report ("ready");

    juce::String line;

    while (state != nullptr && readLine (line))
        report (run (state, juce::StringArray::fromTokens (line, "|", "")));

    return 0;
}
