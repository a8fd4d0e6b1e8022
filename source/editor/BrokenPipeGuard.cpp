/*
 * Works through the thread's signal mask: SIGPIPE is blocked on construction, and destruction
 * discards one that came meanwhile before restoring the old mask. Both ends must run on one
 * thread. Elsewhere the guard does nothing.
 */
#include "BrokenPipeGuard.h"

#if JUCE_LINUX || JUCE_BSD
#include <ctime>
#include <pthread.h>

namespace
{
sigset_t brokenPipeOnly()
{
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, SIGPIPE);
    return set;
}

bool brokenPipePending()
{
    sigset_t pending;
    sigemptyset (&pending);
    return sigpending (&pending) == 0 && sigismember (&pending, SIGPIPE) == 1;
}
} // namespace

ScopedBrokenPipeGuard::ScopedBrokenPipeGuard()
{
    const auto set = brokenPipeOnly();
    pthread_sigmask (SIG_BLOCK, &set, &previousMask);
    wasPending = brokenPipePending();
}

ScopedBrokenPipeGuard::~ScopedBrokenPipeGuard()
{
    // Only a signal raised while guarded is taken; one that was pending before is left for its owner.
    if (!wasPending && brokenPipePending())
    {
        const auto set = brokenPipeOnly();
        const timespec noWait{};
        // The zero timeout makes this a poll, so the destructor cannot hang.
        sigtimedwait (&set, nullptr, &noWait);
    }
    // Must come last: unblocking with the signal still pending would deliver it.
    pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
}
#else
ScopedBrokenPipeGuard::ScopedBrokenPipeGuard() = default;
ScopedBrokenPipeGuard::~ScopedBrokenPipeGuard() = default;
#endif
