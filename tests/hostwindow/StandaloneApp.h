#pragma once

#include "support/ChildProcesses.h"
#include "support/Waiting.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

/** The built standalone app, started as a user starts it, with a settings folder of its own so that the user's
    settings stay untouched, on the given display (none: DISPLAY unset), its error output into a file when one is
    given. Killed if it is still running when this goes. */
class StandaloneApp
{
public:
    explicit StandaloneApp (const char* display, const juce::File& errorOutput = {})
    {
        if (!home.getFile().createDirectory())
            return;

        juce::StringArray environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const juce::String entry (*variable);
            if (!entry.startsWith ("DISPLAY=") && !entry.startsWith ("HOME=") &&
                !entry.startsWith ("XDG_CONFIG_HOME=") && !entry.startsWith ("WAYLAND_DISPLAY="))
                environment.add (entry);
        }
        environment.add ("HOME=" + home.getFile().getFullPathName());
        if (display != nullptr)
            environment.add (juce::String ("DISPLAY=") + display);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back (const_cast<char*> (entry.toRawUTF8()));
        envp.push_back (nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        if (errorOutput != juce::File())
            posix_spawn_file_actions_addopen (&files, 2, errorOutput.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*> (app.toRawUTF8()), nullptr};
        if (posix_spawn (&pid, app.toRawUTF8(), &files, nullptr, argv, envp.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&files);
    }

    ~StandaloneApp()
    {
        if (pid > 0 && !ended)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }
    juce::File settingsFolder() const { return home.getFile(); }

    int threads() const
    {
        const auto status = juce::String (readProcFile ("/proc/" + juce::String (pid) + "/status"));
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("Threads:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
        return 0;
    }

    /** Whether the app has ended; its status is then kept. */
    bool hasEnded()
    {
        if (!ended && waitpid (pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }

    /** Asks the app to quit as a terminal's Ctrl-C does, and waits for it: true when it ended normally with
        status 0. */
    bool quit()
    {
        if (!hasEnded())
            kill (pid, SIGINT);
        if (!waitUntil ([this] { return hasEnded(); }))
            return false;
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    /** How it ended, as a shell shows it: its exit code, or 128 plus the signal that ended it. */
    int shellStatus() const
    {
        if (!ended)
            return -1;
        return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : WEXITSTATUS (status);
    }

private:
    const juce::String app{ZARNIX_STANDALONE_APP};
    const juce::TemporaryFile home;
    pid_t pid = 0;
    int status = 0;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (StandaloneApp)
};
