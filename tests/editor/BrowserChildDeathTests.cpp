#include "EditorSession.h"
#include "PageProbe.h"
#include "support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// A browser view whose child process dies at one of the framework's own moments: the framework then writes to a
// closed pipe from its own callbacks (an answer to a page-file request, a navigation decision, a script), which
// must fail quietly. This program leaves SIGPIPE at its default action, which would end it.

namespace
{
const char* const browserChildMarker = "--juce-gtkwebkitfork-child";

enum class Moment
{
    started,         // the child has just started, before any page was asked for
    navigation,      // while the view decides whether to load the page
    firstPageFile,   // while the page itself is being asked for
    laterPageFile,   // while one of the files the page needs is being asked for
    finishedLoading, // the page has loaded
};

const char* describe (Moment moment)
{
    switch (moment)
    {
        case Moment::started:
            return "right after the start";
        case Moment::navigation:
            return "at the navigation decision";
        case Moment::firstPageFile:
            return "at the request for the page";
        case Moment::laterPageFile:
            return "at a request for a file of the page";
        case Moment::finishedLoading:
            return "after the page loaded";
    }
    return "";
}

/** Kills the process and returns once it has ended (a zombie until the view reaps it): its pipes are closed. Safe
    on the message thread. */
void killAndWaitForEnd (pid_t pid)
{
    kill (pid, SIGKILL);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousDeadlineSeconds * 1000.0;
    while (processIsRunning (pid) && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
}

/** The CPU time this process has used, in seconds. */
double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

struct ChildDeath : ::testing::TestWithParam<Moment>
{
};
} // namespace

TEST_P (ChildDeath, LeavesTheProgramRunningAndTheNextEditorWorking)
{
    const auto moment = GetParam();
    SCOPED_TRACE (describe (moment));
    const auto childrenBefore = runningChildProcesses (browserChildMarker);
    std::atomic<pid_t> child{0};
    std::atomic<bool> killed{false};
    int pageFiles = 0; // on the message thread

    const auto killOnce = [&]
    {
        if (!killed.exchange (true) && child.load() > 0)
            killAndWaitForEnd (child.load());
    };

    PageProbe::Hooks hooks;
    hooks.aboutToLoad = [&] (const juce::String& url)
    {
        if (moment == Moment::navigation && url == juce::WebBrowserComponent::getResourceProviderRoot())
            killOnce();
    };
    hooks.pageFileRequested = [&] (const juce::String&)
    {
        ++pageFiles;
        if ((moment == Moment::firstPageFile && pageFiles == 1) || (moment == Moment::laterPageFile && pageFiles == 3))
            killOnce();
    };
    hooks.finishedLoading = [&] (const juce::String& url)
    {
        if (moment == Moment::finishedLoading && url == juce::WebBrowserComponent::getResourceProviderRoot())
            killOnce();
    };

    auto probe = std::make_unique<PageProbe> (hooks);
    const auto started = [&]
    {
        juce::Array<pid_t> found;
        for (const auto pid : runningChildProcesses (browserChildMarker))
            if (!childrenBefore.contains (pid))
                found.add (pid);
        return found;
    };
    ASSERT_TRUE (waitUntil ([&] { return started().size() == 1; })) << "the view's child did not start";
    child = started()[0];

    if (moment == Moment::started)
        onMessageThread (killOnce);
    probe->load();
    ASSERT_TRUE (waitUntil ([&] { return killed.load(); })) << "the view never reached the moment";
    ASSERT_TRUE (waitUntil ([&] { return !processIsRunning (child.load()); }));

    // The view goes on being used as a program would: scripts, a new page. None of it can reach the child.
    onMessageThread (
        [&]
        {
            probe->getView()->evaluateJavascript ("1 + 1", [] (juce::WebBrowserComponent::EvaluationResult) {});
            probe->getView()->emitEventIfBrowserIsVisible ("probe", juce::var (1));
            probe->getView()->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
        });

    // Nor does the view spin on the closed channel: over many ticks of the message thread the program stays far
    // from a core's worth of work.
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    TickCounter ticks (33);
    ASSERT_TRUE (ticks.waitForTicks (30));
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    const auto cpuShare = (processCpuSeconds() - cpuBefore) / wallSeconds;
    EXPECT_LT (cpuShare, 0.5) << "the program kept a core busy after the view's child had gone";

    probe->close();

    // A new editor's page loads and answers.
    auto processor = onMessageThread (
        []
        {
            auto p = std::make_unique<ZarnixAudioProcessor>();
            p->prepareToPlay (44100.0, 512);
            return p;
        });
    {
        EditorSession editor (*processor);
        ASSERT_TRUE (editor.waitForPage()) << "the next editor's page did not load";
        const auto answer = editor.evaluate ("6 * 7");
        ASSERT_TRUE (answer.ok) << answer.error;
        EXPECT_EQ ((int) answer.value, 42);
    }
    onMessageThread ([&] { processor = nullptr; });
}

INSTANTIATE_TEST_SUITE_P (BrowserChild, ChildDeath,
                          ::testing::Values (Moment::started, Moment::navigation, Moment::firstPageFile,
                                             Moment::laterPageFile, Moment::finishedLoading),
                          [] (const ::testing::TestParamInfo<Moment>& moment)
                          {
                              switch (moment.param)
                              {
                                  case Moment::started:
                                      return std::string ("RightAfterTheStart");
                                  case Moment::navigation:
                                      return std::string ("AtTheNavigationDecision");
                                  case Moment::firstPageFile:
                                      return std::string ("AtTheRequestForThePage");
                                  case Moment::laterPageFile:
                                      return std::string ("AtARequestForAFileOfThePage");
                                  case Moment::finishedLoading:
                                      return std::string ("AfterThePageLoaded");
                              }
                              return std::string();
                          });
