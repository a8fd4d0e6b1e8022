#include "PrivateDisplay.h"
#include "support/GuiTestApplication.h"

#include <cstring>

// These tests press, move and release the pointer, so they run on an X server of their own. The shared code is
// built for a plug-in, whose headers refuse the usual application macro; this is what it would expand to.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new GuiTestApplication(); }

int main (int argc, char* argv[])
{
    // The browser view's child process is this program started again, on the display it was given.
    const bool isBrowserChild = argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0;
    PrivateDisplay display;
    if (!isBrowserChild && !display.start())
        return 1;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
