// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_MAC
 #include <fcntl.h>
 #include <poll.h>
 #include <signal.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

 #include <string>
 #include <vector>

/** A program started with exactly the given arguments and environment, its
    standard output read line by line through a pipe and its standard input
    fed through another; killed with SIGKILL if it still runs when this
    object goes. POSIX only. */
class SpawnedChild
{
public:
    SpawnedChild (const juce::StringArray& arguments, const juce::StringArray& environment)
    {
        // A child that ended makes a write to its input fail, not end this process.
        ::signal (SIGPIPE, SIG_IGN);

        int fds[2], input[2];

        if (::pipe (fds) != 0)
            return;

        if (::pipe (input) != 0)
        {
            ::close (fds[0]);
            ::close (fds[1]);
            return;
        }

        for (auto fd : { fds[0], fds[1], input[0], input[1] })
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);

        readEnd = fds[0];
        writeEnd = input[1];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);

        std::vector<std::string> args, env;

        for (const auto& a : arguments)
            args.push_back (a.toStdString());

        for (const auto& e : environment)
            env.push_back (e.toStdString());

        auto argv = pointersTo (args);
        auto envp = pointersTo (env);

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        ::close (input[0]);
    }

    ~SpawnedChild()
    {
        kill();
        closeInput();

        if (readEnd >= 0)
            ::close (readEnd);
    }

    /** Writes a line to the child's standard input; false if it is closed. */
    bool send (const juce::String& line)
    {
        const auto text = (line + "\n").toStdString();
        size_t done = 0;

        while (writeEnd >= 0 && done < text.size())
        {
            const auto n = ::write (writeEnd, text.data() + done, text.size() - done);

            if (n <= 0)
                return false;

            done += static_cast<size_t> (n);
        }

        return done == text.size();
    }

    /** Ends the child's standard input. */
    void closeInput()
    {
        if (writeEnd >= 0)
            ::close (writeEnd);

        writeEnd = -1;
    }

    bool started() const noexcept { return pid > 0; }

    /** Reads output until it holds a line for which found() is true; false if
        the child closed its output or timeoutMs passed first. */
    template <typename Condition>
    bool waitForLine (Condition found, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        for (;;)
        {
            for (const auto& line : lines)
                if (found (line))
                    return true;

            const auto now = juce::Time::getMillisecondCounter();

            if (now >= deadline || ! readSome (static_cast<int> (deadline - now)))
                return false;
        }
    }

    /** Kills the child with SIGKILL (if it still runs), reaps it and reads the
        rest of its output; true if the signal is what ended it. */
    bool kill()
    {
        if (pid <= 0)
            return false;

        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;

        while (readSome (1000)) {}

        return WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
    }

    /** Waits for the child to end by itself and reads the rest of its output; its exit code, or -1. */
    int wait()
    {
        while (readSome (10000)) {}

        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    /** The complete lines read so far. */
    juce::StringArray lines;

private:
    static std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    }

    /** Reads what arrives within timeoutMs; false at the end of the output or on a timeout. */
    bool readSome (int timeoutMs)
    {
        pollfd poller { readEnd, POLLIN, 0 };

        if (readEnd < 0 || ::poll (&poller, 1, timeoutMs) <= 0)
            return false;

        char buffer[4096];
        const auto n = ::read (readEnd, buffer, sizeof (buffer));

        if (n <= 0)
            return false;

        pending.append (buffer, static_cast<size_t> (n));

        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            lines.add (juce::String::fromUTF8 (pending.data(), static_cast<int> (end)));
            pending.erase (0, end + 1);
        }

        return true;
    }

    pid_t pid = -1;
    int readEnd = -1, writeEnd = -1;
    std::string pending;

    JUCE_DECLARE_NON_COPYABLE (SpawnedChild)
};
#endif
