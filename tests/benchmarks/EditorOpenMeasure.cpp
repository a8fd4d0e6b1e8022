#include "StatePushMeasure.h"

#include "editor/EditorSession.h"
#include "support/ChildProcesses.h"

#include <cstdio>

// What a user of the app sees when opening the editor, three times in one process: how long the message thread is
// blocked while the window is built, how long until the page has loaded, what the program with its browser
// processes holds in memory then, and how long closing blocks. Needs a display.

namespace
{
double nowMs() { return (double) juce::Time::currentTimeMillis(); }

double megabytes (juce::int64 bytes) { return (double) bytes / (1024.0 * 1024.0); }

int measure()
{
    auto processor = onMessageThread (
        []
        {
            auto p = std::make_unique<ZarnixAudioProcessor>();
            p->prepareToPlay (44100.0, 512);
            return p;
        });
    TickCounter ticks (33);
    ticks.waitForTicks (30);
    const auto baseline = processTreeMemory();
    std::printf ("\nEditor open and close, and memory of the program with its browser processes\n");
    std::printf ("(blocks: the message thread is busy building the editor; page: until the page has loaded;\n"
                 " PSS splits shared pages among processes, RSS counts them in each)\n");
    std::printf ("  before any editor: PSS %.1f MB, RSS %.1f MB\n", megabytes (baseline.proportional),
                 megabytes (baseline.resident));
    std::printf ("%5s | %9s %8s | %5s %11s %11s | %8s %11s\n", "open", "blocks ms", "page ms", "procs", "PSS +MB",
                 "RSS +MB", "close ms", "after PSS");

    int failures = 0;
    for (int round = 1; round <= 3; ++round)
    {
        const double start = nowMs();
        auto session = std::make_unique<EditorSession> (*processor);
        const double built = nowMs();
        if (!session->waitForPage())
        {
            std::printf ("%6d | the page did not load\n", round);
            ++failures;
            continue;
        }
        const auto loadEnd = session->evaluate ("performance.timeOrigin + "
                                                "performance.getEntriesByType('navigation')[0].loadEventEnd");
        const double pageMs = loadEnd.ok ? (double) loadEnd.value - start : -1.0;

        ticks.waitForTicks (60); // let the browser processes settle
        const auto open = processTreeMemory();

        const double closing = nowMs();
        session->close();
        const double closed = nowMs();
        session = nullptr;
        waitUntil ([] { return runningChildProcesses ("--juce-gtkwebkitfork-child").isEmpty(); });
        ticks.waitForTicks (30);
        const auto after = processTreeMemory();

        std::printf ("%5d | %9.0f %8.0f | %5d %11.1f %11.1f | %8.0f %8.1f MB\n", round, built - start, pageMs,
                     open.processes, megabytes (open.proportional - baseline.proportional),
                     megabytes (open.resident - baseline.resident), closed - closing, megabytes (after.proportional));
    }
    onMessageThread ([&] { processor = nullptr; });
    return failures;
}

class MeasureApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ZarnixEditorOpen"; }
    const juce::String getApplicationVersion() override { return "1.0.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        runner = std::thread (
            [this]
            {
                const int result = measure() + measureStatePush();
                juce::MessageManager::callAsync (
                    [this, result]
                    {
                        setApplicationReturnValue (result);
                        quit();
                    });
            });
    }

    void shutdown() override { runner.join(); }
    void systemRequestedQuit() override {}

private:
    std::thread runner;
};
} // namespace

// As in the editor tests: the shared code is built for a plug-in, so the application is started by hand.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new MeasureApplication(); }

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
