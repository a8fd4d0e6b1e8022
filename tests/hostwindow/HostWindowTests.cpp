#include "host/HostedZarnix.h"
#include "support/AudioPump.h"
#include "support/ChildProcesses.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// The built plug-in in a VST3 host that shows its editor in a real window, as a user's host does, while its audio
// runs on a thread of its own.

namespace
{
// The plug-in starts its browser view's child through a helper that loads the plug-in and calls this entry.
const char* const browserChildMarker = "juce_gtkWebkitMain";

bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

/** The plug-in's editor in a window of the host; without a display only the editor, as the framework's own host
    window cannot be shown then. */
struct HostedWindow
{
    explicit HostedWindow (juce::AudioPluginInstance& p) : plugin (p)
    {
        onMessageThread (
            [this]
            {
                window = std::make_unique<juce::DocumentWindow> ("Zarnix", juce::Colours::black,
                                                                 juce::DocumentWindow::closeButton);
                window->setUsingNativeTitleBar (true);
                editor = plugin.createEditorAndMakeActive();
                if (editor != nullptr && haveDisplay())
                {
                    window->setContentNonOwned (editor, true);
                    window->setTopLeftPosition (40, 40);
                    window->setVisible (true);
                }
            });
    }

    ~HostedWindow() { close(); }

    void close()
    {
        onMessageThread (
            [this]
            {
                if (window == nullptr)
                    return;
                window->clearContentComponent();
                if (editor != nullptr)
                    plugin.editorBeingDeleted (editor);
                delete editor;
                editor = nullptr;
                window = nullptr;
            });
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;
};

struct HostWindow : ::testing::Test
{
    HostWindow()
    {
        plugin = onMessageThread (
            [this]
            {
                auto instance = HostedZarnix::create (44100.0, 512, error);
                if (instance != nullptr)
                    instance->prepareToPlay (44100.0, 512);
                return instance;
            });
    }

    ~HostWindow() override
    {
        onMessageThread ([this] { plugin = nullptr; });
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

bool blocksKeepComing (const AudioPump& audio)
{
    const int before = audio.blocksProcessed();
    return waitUntil ([&] { return audio.blocksProcessed() > before + 20; });
}
} // namespace

TEST_F (HostWindow, EditorOpensWithItsBrowserAndOpensAgainAfterClosing)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    ASSERT_NE (plugin, nullptr) << error;
    AudioPump audio (*plugin, 44100.0, 512);

    pid_t firstChild = 0;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opening " + juce::String (round + 1));
        HostedWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_EQ (onMessageThread ([&] { return window.editor->getWidth(); }), 768);
        EXPECT_EQ (onMessageThread ([&] { return window.editor->getHeight(); }), 768);
        EXPECT_TRUE (onMessageThread ([&] { return window.editor->isResizable(); }));

        ASSERT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).size() == 1; }))
            << "the browser view's child did not start";
        const auto child = runningChildProcesses (browserChildMarker)[0];
        EXPECT_NE (child, firstChild);
        firstChild = child;

        EXPECT_TRUE (blocksKeepComing (audio)) << "the audio stalled while the editor was open";
        EXPECT_EQ (runningChildProcesses (browserChildMarker).size(), 1) << "the browser child did not stay";

        window.close();
        EXPECT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }))
            << "closing the editor left its browser child running";
        EXPECT_TRUE (blocksKeepComing (audio)) << "the audio stalled after the editor closed";
    }
    audio.stop();
    EXPECT_FALSE (audio.sawOutputOutOfRange());
}

TEST_F (HostWindow, WithoutADisplayTheProcessorWorksAndTheWindowStaysPlain)
{
    if (haveDisplay())
        GTEST_SKIP() << "runs only without a display (its own CTest entry)";
    ASSERT_NE (plugin, nullptr) << error;
    AudioPump audio (*plugin, 44100.0, 512);
    {
        HostedWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_TRUE (blocksKeepComing (audio));
        window.close();
    }
    EXPECT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }));
    EXPECT_TRUE (blocksKeepComing (audio));
    audio.stop();
    EXPECT_FALSE (audio.sawOutputOutOfRange());
}

TEST (Standalone, WithoutADisplayItRunsAndQuitsWhenAsked)
{
    // Its own settings folder, so the user's settings stay untouched.
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());

    juce::StringArray environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String entry (*variable);
        if (!entry.startsWith ("DISPLAY=") && !entry.startsWith ("HOME=") && !entry.startsWith ("XDG_CONFIG_HOME="))
            environment.add (entry);
    }
    environment.add ("HOME=" + home.getFile().getFullPathName());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.toRawUTF8()));
    envp.push_back (nullptr);

    const juce::String app (ZARNIX_STANDALONE_APP);
    char* argv[] = {const_cast<char*> (app.toRawUTF8()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, app.toRawUTF8(), nullptr, nullptr, argv, envp.data()), 0) << app;

    // Up once the processor has started the reverb's loader thread beside the message and timer threads.
    const auto threads = [pid]
    {
        const auto status = juce::String (readProcFile ("/proc/" + juce::String (pid) + "/status"));
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("Threads:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
        return 0;
    };
    const bool started = waitUntil ([&] { return threads() >= 3; });
    EXPECT_TRUE (started) << "the app did not start without a display";
    EXPECT_TRUE (runningChildProcesses ("--juce-gtkwebkitfork-child").isEmpty()); // not a child of ours anyway

    kill (pid, SIGINT);
    int status = 0;
    const bool ended = waitUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; });
    if (!ended)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
    }
    EXPECT_TRUE (ended) << "the app did not quit when asked";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    // Its settings are written as it shuts down in order.
    EXPECT_TRUE (home.getFile().getChildFile (".config/Zarnix.settings").existsAsFile());
}
