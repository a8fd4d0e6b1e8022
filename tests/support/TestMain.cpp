#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The processor's parameter tree and the engine's reverb expect JUCE's message
// system to exist, as it does in every host.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
