#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <csignal>
#endif

/** While it lives, a write into the browser view's channel to its child process fails quietly once that process
    has gone, instead of raising SIGPIPE, whose default action would end the host or the app. The signal is held
    back for the calling thread only, and one it raised is taken away, so the host's own handling stays as it is. */
class ScopedBrokenPipeGuard
{
public:
    ScopedBrokenPipeGuard();
    ~ScopedBrokenPipeGuard();

private:
#if JUCE_LINUX || JUCE_BSD
    sigset_t previousMask;
    bool wasPending = false;
#endif

    JUCE_DECLARE_NON_COPYABLE (ScopedBrokenPipeGuard)
};
