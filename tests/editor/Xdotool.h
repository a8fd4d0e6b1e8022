#pragma once

#include <juce_core/juce_core.h>

/** Runs xdotool with the given commands (real X input on the test's display) and waits for it. */
inline bool xdotool (const juce::StringArray& commands)
{
    juce::StringArray arguments{ZARNIX_XDOTOOL};
    arguments.addArray (commands);
    juce::ChildProcess process;
    return process.start (arguments, 0) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
}
