#include "support/GuiTestApplication.h"

// The shared code is built for a plug-in, whose headers refuse the usual application macro; this is what it would
// expand to. The browser view's child process comes back through JUCEApplicationBase::main.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new GuiTestApplication(); }

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
