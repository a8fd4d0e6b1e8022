#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

// The processor's parameter tree and the engine's reverb expect JUCE's message
// system to exist, as it does in every host.
int main (int argc, char** argv)
{
    // As hosts do: a browser view's child process that could not start must not take the test program with it.
    std::signal (SIGPIPE, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
