#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

/** An X server of this program's own (Xvfb), for tests that move the pointer: nothing else on the machine's
    display can take their input, and they take none from others. */
class PrivateDisplay
{
public:
    /** Starts the server with one screen of the given size ("WIDTHxHEIGHT") and points DISPLAY at it; false, with
        the reason on stderr, when it does not start. */
    bool start (const std::string& screenSize = "1280x1024")
    {
        const auto screen = screenSize + "x24";
        int fds[2];
        if (pipe (fds) != 0)
            return false;

        server = fork();
        if (server == 0)
        {
            close (fds[0]);
            prctl (PR_SET_PDEATHSIG, SIGTERM); // never outlives the tests, however they end
            const auto fd = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                    (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);

        // The server writes its display number once it accepts connections.
        std::string number;
        char c = 0;
        while (read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (fds[0]);

        if (server < 0 || number.empty())
        {
            std::fprintf (stderr, "Xvfb did not start\n");
            stop();
            return false;
        }
        setenv ("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void stop()
    {
        if (server <= 0)
            return;
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
    }

    ~PrivateDisplay() { stop(); }

private:
    pid_t server = -1;
};
