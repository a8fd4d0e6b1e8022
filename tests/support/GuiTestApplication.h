#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>
#include <vector>

/** A test program that opens real windows, as a host does: a JUCE application whose message thread runs the event
    loop while GoogleTest runs on a thread of its own. Tests reach the message thread with
    juce::MessageManager::callSync and wait on conditions (see Waiting.h). The program's exit code is the tests'. */
class GuiTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ZarnixGuiTests"; }
    const juce::String getApplicationVersion() override { return "1.0.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        arguments.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
        arguments.addArray (getCommandLineParameterArray());

        runner = std::thread (
            [this]
            {
                std::vector<char*> argv;
                for (auto& argument : arguments)
                    argv.push_back (const_cast<char*> (argument.toRawUTF8()));
                int argc = (int) argv.size();
                ::testing::InitGoogleTest (&argc, argv.data());
                const int result = RUN_ALL_TESTS();
                juce::MessageManager::callAsync (
                    [this, result]
                    {
                        setApplicationReturnValue (result);
                        quit();
                    });
            });
    }

    void shutdown() override
    {
        if (runner.joinable())
            runner.join();
    }

    void systemRequestedQuit() override {} // the tests decide when the program ends

private:
    juce::StringArray arguments;
    std::thread runner;
};
