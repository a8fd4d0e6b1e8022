#include "StandaloneApp.h"
#include "host/HostedZarnix.h"
#include "support/AudioPump.h"
#include "support/ChildProcesses.h"
#include "support/EditorWindow.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <iostream>

// The built plug-in in a VST3 host that shows its editor in a real window, as a user's host does, while its audio
// runs on a thread of its own.

namespace
{
// The plug-in starts its browser view's child through a helper that loads the plug-in and calls this entry.
const char* const browserChildMarker = "juce_gtkWebkitMain";

bool haveDisplay() { return EditorWindow::haveDisplay(); }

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
        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_EQ (onMessageThread ([&] { return window.getEditor()->getWidth(); }), 768);
        EXPECT_EQ (onMessageThread ([&] { return window.getEditor()->getHeight(); }), 768);
        EXPECT_TRUE (onMessageThread ([&] { return window.getEditor()->isResizable(); }));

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

// The browser view of a plug-in runs in a helper that the framework writes under a new random name each time, and
// WebKitGTK keeps a profile under the user's cache and data folders named after that program. Its CTest entry
// points both folders into the build tree (set before the program starts: no thread may read the environment
// while it changes).
TEST_F (HostWindow, ClosedEditorsLeaveNoBrowserProfilesBehind)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    const juce::File cacheFolder (juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}));
    const juce::File dataFolder (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
    if (!cacheFolder.getFileName().startsWith ("zarnix-test") || !dataFolder.getFileName().startsWith ("zarnix-test"))
        GTEST_SKIP() << "runs through its own CTest entry, with its own cache and data folders";
    ASSERT_NE (plugin, nullptr) << error;

    const auto profiles = [&]
    {
        juce::Array<juce::File> found;
        for (const auto* base : {&cacheFolder, &dataFolder})
            for (const auto& entry : juce::RangedDirectoryIterator (*base, false, "temp_*_juce_linux_subprocess",
                                                                    juce::File::findDirectories))
                found.add (entry.getFile());
        return found;
    };
    const auto names = [&]
    {
        juce::StringArray text;
        for (const auto& folder : profiles())
            text.add (folder.getFullPathName());
        return text.joinIntoString (", ");
    };
    for (const auto& leftover : profiles()) // from a run that ended early
        leftover.deleteRecursively (false);

    // WebKit's own processes, started by the helper: once they have ended, nothing can make the folders again.
    const auto webKitProcesses = [] { return descendantProcesses ("WebKit"); };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opening " + juce::String (round + 1));
        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        // WebKit makes both folders of the helper's profile as the view starts.
        ASSERT_TRUE (waitUntil ([&] { return profiles().size() >= 2; })) << names();
        const auto started = webKitProcesses();
        EXPECT_FALSE (started.isEmpty());

        window.close();
        ASSERT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }));
        ASSERT_TRUE (waitUntil (
            [&]
            {
                for (const auto pid : started)
                    if (processIsRunning (pid))
                        return false;
                return true;
            }))
            << "WebKit's processes did not end";
        EXPECT_TRUE (profiles().isEmpty()) << "the closed editor's browser profile is still there: " << names();
    }
}

TEST_F (HostWindow, WithoutADisplayTheProcessorWorksAndTheWindowStaysPlain)
{
    if (haveDisplay())
        GTEST_SKIP() << "runs only without a display (its own CTest entry)";
    ASSERT_NE (plugin, nullptr) << error;
    AudioPump audio (*plugin, 44100.0, 512);
    {
        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_TRUE (blocksKeepComing (audio));
        window.close();
    }
    EXPECT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }));
    EXPECT_TRUE (blocksKeepComing (audio));
    audio.stop();
    EXPECT_FALSE (audio.sawOutputOutOfRange());
}

// Without a display the app says why it cannot show its window, on one line, and ends with a failure status, as
// soon as it has looked: DISPLAY naming no server, or unset while the first local display (the framework's choice
// then) has no server either.
TEST (Standalone, WithoutADisplayItSaysSoAndEnds)
{
    const bool firstLocalDisplayIsUp = juce::File ("/tmp/.X11-unix/X0").exists();
    const struct
    {
        const char* name;
        const char* display; // nullptr: unset
    } cases[] = {{"DISPLAY naming no server", EditorWindow::unreachableDisplay}, {"DISPLAY unset", nullptr}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.display == nullptr && firstLocalDisplayIsUp)
        {
            std::cout << "[ NOTE     ] not tried with DISPLAY unset: a server runs on :0" << std::endl;
            continue;
        }
        const juce::TemporaryFile errors;
        StandaloneApp app (c.display, errors.getFile());
        ASSERT_TRUE (app.started()) << ZARNIX_STANDALONE_APP;

        EXPECT_TRUE (waitUntil ([&] { return app.hasEnded(); })) << "the app kept running without a display";
        EXPECT_NE (app.shellStatus(), 0);
        EXPECT_LT (app.shellStatus(), 128) << "it ended by a signal";

        // The framework's own words (the sound system's) may come before; ours is the last line.
        const auto lines = juce::StringArray::fromLines (errors.getFile().loadFileAsString().trimEnd());
        EXPECT_EQ (lines[lines.size() - 1], "Zarnix needs a graphical display: DISPLAY is not set or cannot be opened")
            << errors.getFile().loadFileAsString();
        EXPECT_FALSE (app.settingsFolder().getChildFile (".config/Zarnix.settings").existsAsFile())
            << "it wrote settings without having run";
    }
}
