#include "StandaloneApp.h"
#include "WindowPixels.h"
#include "host/HostedZarnix.h"
#include "support/AudioPump.h"
#include "support/ChildProcesses.h"
#include "support/EditorWindow.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

// The browser view's child process killed at moments from its start until well after its page has loaded: in the
// real app, and in the built plug-in in a host that leaves SIGPIPE at its default action (its own CTest entry).
// The child's first steps, its navigation decisions and the requests for the page's files fall within the first
// 0.7 s here (the files about 0.6 s in on a busy machine). The moments are where the kill falls; what follows waits
// on conditions. WebKit's own processes keep the child's ends of its pipes open for a while after it has gone, so
// these runs seldom catch a write into a closed pipe; the editor tests kill a child at the framework's own
// moments, where one always follows.

namespace
{
const int killDelaysMs[] = {0, 50, 100, 200, 300, 400, 500, 650, 2000};

void killAfter (pid_t pid, int delayMs)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
    kill (pid, SIGKILL);
}

/** The one running process started by the given one whose command line holds the text, or 0. */
pid_t childOf (pid_t parent, const juce::String& commandLinePart)
{
    for (const auto pid : descendantProcesses (commandLinePart))
    {
        const auto fields = procStatFields (juce::String (readProcFile ("/proc/" + juce::String (pid) + "/stat")));
        if (fields.size() >= 2 && fields[1].getIntValue() == parent)
            return pid;
    }
    return 0;
}

bool sigPipeIsIgnored()
{
    struct sigaction current
    {
    };
    sigaction (SIGPIPE, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}
} // namespace

TEST (Standalone, ABrowserChildKilledWhileThePageLoadsLeavesTheAppRunning)
{
    if (!EditorWindow::haveDisplay())
        GTEST_SKIP() << "needs a display";
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    for (const auto delayMs : killDelaysMs)
    {
        SCOPED_TRACE ("the browser child killed " + juce::String (delayMs) + " ms after it started");
        StandaloneApp app (display.toRawUTF8());
        ASSERT_TRUE (app.started()) << ZARNIX_STANDALONE_APP;

        pid_t child = 0;
        ASSERT_TRUE (waitUntil ([&] { return (child = childOf (app.processId(), "--juce-gtkwebkitfork-child")) > 0; }))
            << "the app's browser child did not start";
        killAfter (child, delayMs);
        ASSERT_TRUE (waitUntil ([&] { return !processIsRunning (child); }));

        // Whatever the framework had to answer the child by then is answered before the request to quit.
        EXPECT_FALSE (app.hasEnded()) << "the app ended with status " << app.shellStatus();
        EXPECT_TRUE (app.quit()) << "the app did not quit normally: status " << app.shellStatus();
    }
}

namespace
{
// The plug-in starts its browser view's child through a helper that loads the plug-in and calls this entry.
const char* const pluginBrowserChildMarker = "juce_gtkWebkitMain";

bool blocksKeepComing (const AudioPump& audio)
{
    const int before = audio.blocksProcessed();
    return waitUntil ([&] { return audio.blocksProcessed() > before + 20; });
}
} // namespace

TEST (HostWithDefaultBrokenPipe, APluginBrowserChildKilledAtAnyMomentLeavesTheHostRunning)
{
    if (!EditorWindow::haveDisplay())
        GTEST_SKIP() << "needs a display";
    if (sigPipeIsIgnored())
        GTEST_SKIP() << "runs in its own CTest entry, as a host that leaves SIGPIPE at its default action";

    juce::String error;
    auto plugin = onMessageThread (
        [&error]
        {
            auto instance = HostedZarnix::create (44100.0, 512, error);
            if (instance != nullptr)
                instance->prepareToPlay (44100.0, 512);
            return instance;
        });
    ASSERT_NE (plugin, nullptr) << error;
    AudioPump audio (*plugin, 44100.0, 512);

    for (const auto delayMs : killDelaysMs)
    {
        SCOPED_TRACE ("the browser child killed " + juce::String (delayMs) + " ms after it started");
        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        pid_t child = 0;
        ASSERT_TRUE (waitUntil ([&] { return (child = childOf (getpid(), pluginBrowserChildMarker)) > 0; }))
            << "the browser view's child did not start";
        killAfter (child, delayMs);
        ASSERT_TRUE (waitUntil ([&] { return !processIsRunning (child); }));

        EXPECT_TRUE (blocksKeepComing (audio)) << "the audio stalled after the browser child died";
        window.close();
        EXPECT_TRUE (blocksKeepComing (audio)) << "the audio stalled after the editor closed";
    }

    // The next editor starts its browser as usual and shows its page: the panel's artwork, where a view without
    // a page shows one or two plain colours.
    {
        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        pid_t child = 0;
        ASSERT_TRUE (waitUntil ([&] { return (child = childOf (getpid(), pluginBrowserChildMarker)) > 0; }));
        const auto windowId = onMessageThread (
            [&] { return (unsigned long) (juce::pointer_sized_uint) window.getWindow()->getWindowHandle(); });
        int colours = 0;
        EXPECT_TRUE (waitUntil ([&] { return (colours = distinctColoursInWindow (windowId)) > 500; }))
            << "the page did not show: " << colours << " colours in the window";
        EXPECT_TRUE (blocksKeepComing (audio));
        EXPECT_TRUE (processIsRunning (child));
        window.close();
        EXPECT_TRUE (waitUntil ([] { return runningChildProcesses (pluginBrowserChildMarker).isEmpty(); }));
    }
    audio.stop();
    EXPECT_FALSE (audio.sawOutputOutOfRange());
    onMessageThread ([&] { plugin = nullptr; });
}
