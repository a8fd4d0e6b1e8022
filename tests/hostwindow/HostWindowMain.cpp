#include "support/GuiTestApplication.h"

#include <csignal>

// As hosts do: a plug-in's browser child that has gone must not take the host with it.
class HostWindowTestApplication : public GuiTestApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        std::signal (SIGPIPE, SIG_IGN);
        GuiTestApplication::initialise (commandLine);
    }
};

START_JUCE_APPLICATION (HostWindowTestApplication)
