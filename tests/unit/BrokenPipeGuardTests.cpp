#include "editor/BrokenPipeGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace
{
bool blockedForThisThread()
{
    sigset_t current;
    pthread_sigmask (SIG_BLOCK, nullptr, &current);
    return sigismember (&current, SIGPIPE) == 1;
}

bool pending()
{
    sigset_t set;
    sigpending (&set);
    return sigismember (&set, SIGPIPE) == 1;
}
} // namespace

// With the signal's default action, as in a host that does not ignore it, a write into a pipe nobody reads any
// more would end this test program.
TEST (BrokenPipeGuard, AWriteToAGoneReaderFailsQuietlyAndLeavesNothingBehind)
{
    const auto previous = std::signal (SIGPIPE, SIG_DFL);
    int ends[2];
    ASSERT_EQ (pipe (ends), 0);
    close (ends[0]);

    for (int i = 0; i < 3; ++i)
    {
        const ScopedBrokenPipeGuard guard;
        EXPECT_TRUE (blockedForThisThread());
        const char byte = 'x';
        EXPECT_EQ (write (ends[1], &byte, 1), -1);
        EXPECT_EQ (errno, EPIPE);
    }
    EXPECT_FALSE (blockedForThisThread());
    EXPECT_FALSE (pending());

    close (ends[1]);
    std::signal (SIGPIPE, previous);
}

TEST (BrokenPipeGuard, KeepsTheThreadsOwnBlockingAsItWas)
{
    sigset_t pipeOnly;
    sigemptyset (&pipeOnly);
    sigaddset (&pipeOnly, SIGPIPE);
    pthread_sigmask (SIG_BLOCK, &pipeOnly, nullptr);
    {
        const ScopedBrokenPipeGuard guard;
    }
    EXPECT_TRUE (blockedForThisThread());
    pthread_sigmask (SIG_UNBLOCK, &pipeOnly, nullptr);
}
