/*
 * Times one "state" push from both ends, on the message thread and in the page, while a pump keeps
 * the processor playing. A script put into the page wraps the event hand-over and the animation
 * frames and adds their times to one shared stats object. The counters are reset, left to run for
 * a fixed window and read back. Only then is the last push replayed, because the replay passes
 * through the same wrapper and would be counted as live pushes.
 */
#include "StatePushMeasure.h"

#include "BusyPattern.h"

#include "editor/EditorSession.h"
#include "support/AudioPump.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Wraps the framework's hand-over of backend events, so that each "state" is timed from its JSON text to the end
// of the page's listeners, and the page's animation frames, for comparison.
const char* const instrumentPage = R"js(
(() => {
    const backend = window.__JUCE__.backend;
    const handOver = backend.emitByBackend.bind (backend);
    const stats = window.__zarnixPushCost = { pushes: 0, adoptMs: 0, worstMs: 0, frames: 0, frameMs: 0,
                                              since: performance.now() };
    backend.emitByBackend = (eventId, text) => {
        if (eventId !== "state")
            return handOver (eventId, text);
        const start = performance.now();
        handOver (eventId, text);
        const took = performance.now() - start;
        stats.lastText = text;
        stats.pushes++;
        stats.adoptMs += took;
        stats.worstMs = Math.max (stats.worstMs, took);
    };
    const requestFrame = window.requestAnimationFrame.bind (window);
    window.requestAnimationFrame = (callback) => requestFrame ((time) => {
        const start = performance.now();
        callback (time);
        stats.frames++;
        stats.frameMs += performance.now() - start;
    });
    return true;
}) ()
)js";

// Assigns into the existing object, since the wrappers hold a reference to it; lastText is not
// reset, so a push stays available for the replay.
const char* const resetStats = "Object.assign (window.__zarnixPushCost, { pushes: 0, adoptMs: 0, worstMs: 0, "
                               "frames: 0, frameMs: 0, since: performance.now() }); true";

// The copy goes into a new object, so blanking lastText leaves the page's own intact. JSON leaves
// out undefined members, which keeps the whole state text out of the answer.
const char* const readStats = "Object.assign ({ elapsedMs: performance.now() - window.__zarnixPushCost.since }, "
                              "window.__zarnixPushCost, { lastText: undefined })";

// The page's clock is coarse (a millisecond in this browser), so the last push is also handed over again many
// times in a row and timed as a whole.
const char* const replayLastPush = R"js(
(() => {
    const stats = window.__zarnixPushCost, backend = window.__JUCE__.backend, repeats = 200;
    const start = performance.now();
    for (let i = 0; i < repeats; ++i)
        backend.emitByBackend ("state", stats.lastText);
    return (performance.now() - start) / repeats;
}) ()
)js";
} // namespace

int measureStatePush()
{
    constexpr double measuringSeconds = 5.0;
    constexpr int directPushes = 60;

    auto processor = onMessageThread (
        []
        {
            auto p = std::make_unique<ZarnixAudioProcessor>();
            p->prepareToPlay (44100.0, 512);
            return p;
        });
    processor->setPattern (busyPattern (16));
    processor->setTransportPlaying (true, true);
    AudioPump audio (*processor, 44100.0, 512);

    std::printf ("\nState push while the sequencer plays, in the real web view with the real page\n");
    auto session = std::make_unique<EditorSession> (*processor);
    // Tears down in the order the references demand: the session and the pump both use the
    // processor, so it goes last, on the message thread. Returns 1 so that a caller can return the
    // call itself.
    const auto failed = [&] (const char* what)
    {
        std::printf ("  %s\n", what);
        session = nullptr;
        audio.stop();
        onMessageThread ([&] { processor = nullptr; });
        return 1;
    };

    if (!session->waitForPage() || !session->evaluate (instrumentPage).ok)
        return failed ("the page did not load");
    // Ten of each show that both wrappers are being called and that lastText is filled before
    // measuring starts.
    if (!session->waitForScript ("window.__zarnixPushCost.pushes >= 10 && window.__zarnixPushCost.frames >= 10"))
        return failed ("no state pushes reached the page");

    session->evaluate (resetStats);
    juce::Thread::sleep ((int) (measuringSeconds * 1000.0)); // a measuring window, not a wait for a condition
    // A failed evaluation gives a void value whose members read as zero, so the check on pushes
    // below catches that too and guards the divisions.
    const auto stats = session->valueOf (readStats);
    const double elapsedMs = stats["elapsedMs"], adoptMs = stats["adoptMs"], worstMs = stats["worstMs"],
                 frameMs = stats["frameMs"];
    const int pushes = stats["pushes"], frames = stats["frames"];
    if (pushes == 0 || elapsedMs <= 0.0)
        return failed ("no state pushes while measuring");

    // With -1 for a failed replay, the larger of the two page figures falls back to the live
    // average.
    const auto replay = session->evaluate (replayLastPush);
    const double replayMs = replay.ok ? (double) replay.value : -1.0;

    // The message thread's part, timed on it: one push as the editor's timer makes it, the framework's JSON text
    // and hand-over to the browser process included.
    struct MessageThreadCost
    {
        double push, building, json;
    };
    const auto cost = onMessageThread (
        [&]
        {
            // Gives the mean over all runs. The loop holds the message thread, so the editor's
            // timer cannot fire in between.
            const auto timeEach = [&] (auto&& step)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                for (int i = 0; i < directPushes; ++i)
                    step();
                return (juce::Time::getMillisecondCounterHiRes() - start) / directPushes;
            };
            auto* view = session->webView();
            MessageThreadCost c;
            c.push = timeEach ([&] { view->emitEventIfBrowserIsVisible ("state", processor->buildUiState()); });
            c.building = timeEach ([&] { juce::ignoreUnused (processor->buildUiState()); });
            // Each run must build a state to serialise, so the building time measured just before
            // is taken off: 0.5 ms together less 0.2 ms building leaves 0.3 ms for the text.
            c.json = timeEach ([&] { juce::ignoreUnused (juce::JSON::toString (processor->buildUiState(), true)); }) -
                     c.building;
            return c;
        });
    const double messageMs = cost.push;

    const double pageMs = std::max (adoptMs / pushes, replayMs);
    const double perSecond = 1000.0 / 33.0;
    std::printf ("  %d pushes in %.1f s (%.1f a second)\n", pushes, elapsedMs / 1000.0, pushes * 1000.0 / elapsedMs);
    std::printf ("  message thread, one push (state, JSON text, hand-over to the page): %7.3f ms\n", messageMs);
    std::printf ("    of which building the state %.3f ms, its JSON text %.3f ms, the framework's hand-over %.3f ms\n",
                 cost.building, cost.json, messageMs - cost.building - cost.json);
    std::printf ("  page, adopting one push (JSON parse and the page's listener):        %7.3f ms\n", pageMs);
    std::printf ("    live pushes %.3f ms each (worst %.3f ms, on the page's millisecond clock); the last push handed "
                 "over again 200 times: %.3f ms each\n",
                 adoptMs / pushes, worstMs, replayMs);
    // Milliseconds per push times pushes per second, divided by 10, is a percentage of one second:
    // 2 ms at 30.3 pushes is 60.6 ms, or 6.06 %.
    std::printf ("  both at 30 pushes a second: %.2f %% of one core (message thread %.2f %%, page %.2f %%)\n",
                 (messageMs + pageMs) * perSecond / 10.0, messageMs * perSecond / 10.0, pageMs * perSecond / 10.0);
    std::printf ("  for comparison, the page's animation frames (scope and screen): %.3f ms each, %.0f a second\n",
                 frames > 0 ? frameMs / frames : 0.0, frames * 1000.0 / elapsedMs);

    session = nullptr;
    audio.stop();
    onMessageThread ([&] { processor = nullptr; });
    return 0;
}
