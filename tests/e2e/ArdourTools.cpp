// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArdourTools.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ArdourTools
{
namespace
{
    juce::File home()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    /** The stacks of every thread of a running process, as gdb prints them. */
    juce::String stacksOf (pid_t pid)
    {
        const juce::File gdb ("/usr/bin/gdb");

        if (! gdb.existsAsFile())
            return "(no stacks: gdb is not installed)\n";

        juce::ChildProcess debugger;

        if (! debugger.start (juce::StringArray { gdb.getFullPathName(), "-batch", "-nx", "-p", juce::String (pid),
                                                  "-ex", "thread apply all bt" }))
            return "(no stacks: gdb does not start)\n";

        return debugger.readAllProcessOutput();
    }

    juce::String describeSignal (int signal)
    {
        return "signal " + juce::String (signal) + " (" + juce::String (strsignal (signal)) + ")";
    }
} // namespace

Result run (const juce::StringArray& arguments, int timeoutSeconds)
{
    // Not juce::ChildProcess: it reports a program ended by a signal as one
    // that exited with 0, and so does it one that has closed its output but
    // not yet ended (it does not wait), and it reads until every process that
    // inherited the output has closed it, with no end in time.
    Result result;
    const auto command = arguments.joinIntoString (" ");

    std::vector<std::string> strings;
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    for (auto& argument : strings)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    int pipeEnds[2];

    if (arguments.isEmpty() || pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        result.output = "cannot start " + command;
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);

    pid_t pid = 0;
    const auto spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (pipeEnds[1]);

    if (spawned != 0)
    {
        close (pipeEnds[0]);
        result.output = "cannot start " + command + ": " + juce::String (std::strerror (spawned));
        return result;
    }

    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * timeoutSeconds;
    bool ended = false, closed = false;
    int status = 0;

    while (! (ended && closed))
    {
        if (! ended && juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            result.output = command + " did not end within " + juce::String (timeoutSeconds) + " s; its threads:\n"
                            + stacksOf (pid) + "\nwhat it printed:\n" + output.toString();
            result.hung = true;
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            close (pipeEnds[0]);
            return result;
        }

        if (! ended)
            ended = waitpid (pid, &status, WNOHANG) == pid;

        if (closed)
        {
            juce::Thread::sleep (10); // the output is closed, the program still running
            continue;
        }

        // Once the program has ended, only what it left in the pipe is read:
        // a process it started may hold the pipe open for longer.
        pollfd readable { pipeEnds[0], POLLIN, 0 };

        if (poll (&readable, 1, ended ? 0 : 100) <= 0)
        {
            closed = ended;
            continue;
        }

        char buffer[4096];
        const auto numRead = read (pipeEnds[0], buffer, sizeof (buffer));

        if (numRead > 0)
            output.write (buffer, static_cast<size_t> (numRead));
        else if (numRead == 0 || errno != EINTR)
            closed = true;
    }

    close (pipeEnds[0]);
    result.output = output.toString();

    if (WIFSIGNALED (status))
    {
        result.signal = WTERMSIG (status);
        result.output = command + " was ended by " + describeSignal (result.signal) + ":\n" + result.output;
    }
    else if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
    {
        result.ok = true;
    }
    else
    {
        result.output = command + " failed with exit code " + juce::String (WEXITSTATUS (status)) + ":\n" + result.output;
    }

    return result;
}

Result runAgainAfterCrash (const juce::StringArray& arguments, int attempts, const juce::StringArray& knownHangs, int timeoutSeconds)
{
    const auto hungKnownly = [&knownHangs] (const Result& r)
    {
        for (const auto& frame : knownHangs)
            if (r.hung && r.output.contains (frame))
                return true;

        return false;
    };

    auto result = run (arguments, timeoutSeconds);

    for (int attempt = 2; attempt <= attempts && (result.signal != 0 || hungKnownly (result)); ++attempt)
    {
        std::cout << "[ Ardour   ] " << juce::File (arguments[0]).getFileName()
                  << (result.signal != 0 ? " was ended by " + describeSignal (result.signal) : juce::String (" hung where it is known to"))
                  << ", once more (" << attempt << " of " << attempts << ")" << std::endl;
        const auto failed = result.output;
        result = run (arguments, timeoutSeconds);

        if (! result.ok)
            result.output = failed + "\n" + result.output;
    }

    return result;
}

const char* nameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

Result installPlugin (const juce::File& bundle, Format format)
{
    const auto folder = home().getChildFile (format == Format::vst3 ? ".vst3" : ".lv2");
    const auto installed = folder.getChildFile (bundle.getFileName());
    installed.deleteRecursively();

    if (! bundle.isDirectory() || ! folder.createDirectory() || ! bundle.copyDirectoryTo (installed))
        return { false, "cannot copy " + bundle.getFullPathName() + " to " + installed.getFullPathName() };

    return registerPlugin (installed, format);
}

Result registerPlugin (const juce::File& bundle, Format format)
{
    // CMake finds the programs when it configures; the package list installs them.
    for (const auto* program : { VELARIN_ARDOUR_LUA, VELARIN_ARDOUR_EXPORT, VELARIN_ARDOUR_SCANNER })
        if (! juce::File::isAbsolutePath (program) || ! juce::File (program).existsAsFile())
            return { false, juce::String (program) + ": Ardour 7 is not installed (Debian package \"ardour\")" };

    if (! bundle.isDirectory())
        return { false, "no bundle at " + bundle.getFullPathName() };

    if (format == Format::lv2)
        return { true, {} };

    // Ardour ignores its cache entry unless the entry is newer than the module,
    // and the scanner stamps the entry in whole seconds: make the module older.
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*.so"))
        entry.getFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    const juce::File scanner (VELARIN_ARDOUR_SCANNER);
    auto result = run ({ "env", "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName(),
                         scanner.getFullPathName(), "-f", bundle.getFullPathName() });

    if (! result.ok)
        return result;

    // The entry is keyed on the exact path string that Ardour later finds.
    for (const auto& entry : juce::RangedDirectoryIterator (home().getChildFile (".cache/ardour7/vst"), false, "*.v3i"))
        if (entry.getFile().loadFileAsString().contains ("bundle=\"" + bundle.getFullPathName() + "\""))
            return result;

    return { false, "the scanner wrote no cache entry for " + bundle.getFullPathName() + ":\n" + result.output };
}

Result createSession (const juce::File& folder, const juce::String& name, const juce::String& tempo, Format format,
                      const std::vector<Track>& tracks)
{
    juce::StringArray arguments { VELARIN_ARDOUR_LUA, VELARIN_E2E_SESSION_SCRIPT,
                                  folder.getFullPathName(), name, tempo, nameOf (format) };

    for (const auto& track : tracks)
        arguments.add (track.name + ":" + juce::String (track.channels));

    auto result = run (arguments);

    if (result.ok && ! folder.getChildFile (name + ".ardour").existsAsFile())
        return { false, "ardour7-lua wrote no session:\n" + result.output };

    return result;
}

Result resaveSession (const juce::File& folder, const juce::String& name)
{
    return run ({ VELARIN_ARDOUR_LUA, VELARIN_E2E_RESAVE_SCRIPT, folder.getFullPathName(), name });
}

Result exportSession (const juce::File& folder, const juce::String& name, const juce::File& wav)
{
    // Ardour 7.3's export corrupts its own heap now and then, with no plug-in
    // in the session as with one: in a few renders of a hundred the process
    // aborts as it tears the export down (free() finds the heap broken), and
    // some of those renders have a value of 1e11 to 1e25 every 2,048 samples
    // of the second channel, from sample 2,048 on. Run under valgrind, which
    // runs one thread at a time, it does nothing wrong: a race between its
    // threads. Such a render is thrown away; the next one is checked as
    // strictly as any, and a program that fails otherwise is not run again.
    // Under load its start of the export now and then waits for its butler
    // thread for ever, the butler itself waiting in its transport work, the
    // plug-ins' threads all idle: such a render is started again too.
    constexpr int attempts = 3;
    wav.deleteFile();
    auto result = runAgainAfterCrash ({ VELARIN_ARDOUR_EXPORT, "-b", "float", "-o", wav.getFullPathName(),
                                        folder.getFullPathName(), name },
                                      attempts, { "ARDOUR::Butler::wait_until_finished" });

    if (result.ok && ! wav.existsAsFile())
        return { false, "ardour7-export wrote no file:\n" + result.output };

    return result;
}
} // namespace ArdourTools
