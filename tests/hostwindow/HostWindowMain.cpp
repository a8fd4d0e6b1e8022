#include "support/GuiTestApplication.h"

#include <csignal>

// As most hosts do: a plug-in's browser child that has gone must not take the host with it. Some hosts leave
// SIGPIPE at its default action; with ZARNIX_HOST_DEFAULT_SIGPIPE set, this one does too.
class HostWindowTestApplication : public GuiTestApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        if (juce::SystemStats::getEnvironmentVariable ("ZARNIX_HOST_DEFAULT_SIGPIPE", {}).isEmpty())
            std::signal (SIGPIPE, SIG_IGN);
        GuiTestApplication::initialise (commandLine);
    }
};

START_JUCE_APPLICATION (HostWindowTestApplication)
