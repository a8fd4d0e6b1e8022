/*
 * Each test drives a live editor page from both ends: C++ evaluates scripts in the browser view,
 * and those scripts talk to the processor through the framework's bridge. The fixture owns a
 * prepared processor and the editor session built on it, and a test calls open() before it uses
 * the page. Opening also installs a recorder that keeps incoming states and notifications in a
 * page global. Since these arrive asynchronously, tests wait for a condition in the page and then
 * read values back as JSON. Some tests also kill the browser's child process to see what survives.
 */
#include "EditorSession.h"
#include "editor/ZarnixAudioProcessorEditor.h"
#include "support/AudioPump.h"
#include "support/ChildProcesses.h"
#include "support/HostRecorder.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <csignal>

// The editor with its real browser view in a real window: the page is served by the program, and scripts in it
// play the page's part of the protocol through the framework's bridge.

namespace
{
// Finds the browser's process among this program's children. Tests that kill it first require
// exactly one match, so the signal goes to the process of the editor they opened.
const char* const browserChildMarker = "--juce-gtkwebkitfork-child";

// Records, in the page, what the editor sends.
const char* const pageRecorder = R"(
(() => {
    const t = window.__zarnixTest = { states: 0, last: null, notifications: [], playingSteps: [] };
    window.__JUCE__.backend.addEventListener('state', s => {
        t.states++;
        t.last = s;
        if (s.playing && t.playingSteps[t.playingSteps.length - 1] !== s.currentStep)
            t.playingSteps.push(s.currentStep);
    });
    window.__JUCE__.backend.addEventListener('notification', n => t.notifications.push(n));
    return true;
})()
)";

/** The same 32-bit FNV-1a hash the page computes over fetched bytes. */
juce::uint32 fnv1a (const char* data, int size)
{
    // The fetch script in the first test repeats this start value and multiplier, so a change here
    // has to be made there too. With size 0 the loop is skipped and the start value itself is
    // returned.
    juce::uint32 hash = 0x811c9dc5u;
    for (int i = 0; i < size; ++i)
    {
        // Plain char may be signed: without the cast a byte such as 0x89 would widen to 0xffffff89
        // and flip the upper 24 bits as well, while the page works with bytes from 0 to 255.
        hash ^= (juce::uint8) data[i];
        // Unsigned overflow wraps modulo 2^32, which the page reproduces with Math.imul followed
        // by >>> 0.
        hash *= 0x01000193u;
    }
    return hash;
}

// GoogleTest builds a new fixture for each test, so parameter changes, patterns and revisions do
// not carry over from one test to the next.
struct RealPage : ::testing::Test
{
    RealPage()
    {
        processor = onMessageThread (
            []
            {
                auto p = std::make_unique<ZarnixAudioProcessor>();
                p->prepareToPlay (44100.0, 512);
                return p;
            });
    }

    ~RealPage() override
    {
        // The session was built on a reference to the processor, so it has to go first. The
        // processor is then destroyed on the message thread, where it was also created.
        session = nullptr;
        onMessageThread ([this] { processor = nullptr; });
    }

    /** Opens the editor and waits until its page has loaded and the recorder listens in it. */
    void open()
    {
        // On a second call the new session is constructed before the assignment destroys the old
        // one, so a test that reopens the editor calls close() first.
        session = std::make_unique<EditorSession> (*processor);
        ASSERT_NE (session->webView(), nullptr);
        ASSERT_TRUE (session->waitForPage()) << "the page did not load";
        const auto installed = session->evaluate (pageRecorder);
        ASSERT_TRUE (installed.ok) << installed.error;
    }

    // Both arguments are pasted into script source: eventId must not contain a single quote, and
    // payloadJson must be a valid JavaScript expression. The closing "true" gives the evaluation a
    // plain result instead of whatever emitEvent returns.
    void emit (const juce::String& eventId, const juce::String& payloadJson)
    {
        const auto result =
            session->evaluate ("window.__JUCE__.backend.emitEvent('" + eventId + "', " + payloadJson + "); true");
        ASSERT_TRUE (result.ok) << result.error;
    }

    // The value crosses as JSON text and is parsed here, so objects and arrays arrive whole. A
    // failed evaluation gives a void var, which reads as 0, false or an empty string when
    // converted.
    juce::var pageValue (const juce::String& expression)
    {
        const auto result = session->evaluate ("JSON.stringify(" + expression + ")");
        return result.ok ? juce::JSON::fromString (result.value.toString()) : juce::var();
    }

    std::unique_ptr<ZarnixAudioProcessor> processor;
    std::unique_ptr<EditorSession> session;
};
} // namespace

TEST_F (RealPage, TheProgramServesThePageFiles)
{
    open();
    // The evaluation returns true at once while the fetches continue, hence the global that stays
    // null until they finish. Each path catches its own error, because a single rejection would
    // otherwise make Promise.all drop the other results.
    ASSERT_TRUE (session
                     ->evaluate (R"(
        window.__zarnixFetch = null;
        Promise.all(['./bridge.js', './assets/chassis.png', './favicon.ico'].map(async path => {
            try {
                const response = await fetch(path);
                const blob = await response.blob();
                const bytes = new Uint8Array(await blob.arrayBuffer());
                let hash = 0x811c9dc5;
                for (const b of bytes) { hash ^= b; hash = Math.imul(hash, 0x01000193) >>> 0; }
                return { path, ok: response.ok, status: response.status, type: blob.type, size: bytes.length, hash };
            } catch (e) {
                return { path, ok: false, failed: String(e) };
            }
        })).then(results => { window.__zarnixFetch = results; });
        true)")
                     .ok);
    ASSERT_TRUE (session->waitForScript ("window.__zarnixFetch !== null"));
    const auto results = pageValue ("window.__zarnixFetch");
    ASSERT_EQ (results.size(), 3);

    // Same order as the paths in the script: Promise.all keeps its input order whichever fetch
    // ends first.
    const struct
    {
        const char* data;
        int size;
        const char* type;
    } expected[] = {{BinaryData::bridge_js, BinaryData::bridge_jsSize, "text/javascript"},
                    {BinaryData::chassis_png, BinaryData::chassis_pngSize, "image/png"}};
    for (int i = 0; i < 2; ++i)
    {
        const auto& r = results[i];
        SCOPED_TRACE (r["path"].toString());
        EXPECT_TRUE ((bool) r["ok"]) << juce::JSON::toString (r);
        EXPECT_EQ (r["type"].toString(), expected[i].type);
        EXPECT_EQ ((int) r["size"], expected[i].size);
        // Compared as 64-bit because a hash can reach 4294967295, beyond the 2147483647 an int
        // holds.
        EXPECT_EQ ((juce::int64) r["hash"], (juce::int64) fnv1a (expected[i].data, expected[i].size));
    }
    EXPECT_FALSE ((bool) results[2]["ok"]) << juce::JSON::toString (results[2]); // no resource for a site icon
}

// The real page announces itself at the end of its start-up; that nothing is pushed before "ready" is shown
// without a page in the state push's unit tests.
TEST_F (RealPage, TheAnnouncedPageGetsTheWholeState)
{
    open();
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.states >= 3"));

    // Gathered in one evaluation so that the values describe the same state; another push could
    // replace "last" between separate reads.
    const auto shape = pageValue (R"((() => {
        const s = window.__zarnixTest.last;
        return { keys: Object.keys(s), parameterKeys: Object.keys(s.parameters), steps: s.pattern.length,
                 stepKeys: s.pattern.map(step => Object.keys(step).join(',')),
                 scope: s.scope.length, scopeNumbers: s.scope.every(v => typeof v === 'number'),
                 version: s.version, patternLength: s.patternLength, samplesReady: s.samplesReady,
                 cutoff: s.parameters.cutoff };
    })())");
    // Object.keys lists such names in insertion order, so this fails on a reordered key as well as
    // on a missing or added one.
    EXPECT_EQ (juce::StringArray (*shape["keys"].getArray()).joinIntoString (","),
               "parameters,pattern,patternLength,patternRevision,playing,currentStep,samplesReady,peak,scope,version");
    EXPECT_EQ (juce::StringArray (*shape["parameterKeys"].getArray()).joinIntoString (","),
               "sample,octave,cutoff,resonance,envelope,decay,accent,glide,drive,output,distortion,delay,reverb,"
               "patternStyle,patternLength");
    // The pattern carries 32 steps although its length is 16: steps beyond the length are sent
    // too.
    EXPECT_EQ ((int) shape["steps"], 32);
    for (const auto& keys : *shape["stepKeys"].getArray())
        EXPECT_EQ (keys.toString(), "note,velocity,gate,accent,slide");
    EXPECT_EQ ((int) shape["scope"], 1024);
    EXPECT_TRUE ((bool) shape["scopeNumbers"]);
    EXPECT_EQ (shape["version"].toString(), "1.0.2");
    EXPECT_EQ ((int) shape["patternLength"], 16);
    EXPECT_TRUE ((bool) shape["samplesReady"]);
    EXPECT_NEAR ((double) shape["cutoff"], 3600.0, 0.01);
}

TEST_F (RealPage, AParameterFromThePageReachesTheHostInOneGesture)
{
    open();
    HostRecorder host;
    onMessageThread ([&] { processor->addListener (&host); });

    emit ("gesture", R"({"id": "cutoff", "active": true})");
    emit ("parameter", R"({"id": "cutoff", "value": 1234})");
    emit ("parameter", R"({"id": "cutoff", "value": 1500})");
    emit ("gesture", R"({"id": "cutoff", "active": false})");
    // The gesture's end is sent last, so its arrival is the signal that the two values before it
    // can be checked.
    EXPECT_TRUE (waitUntil ([&] { return host.events.contains ("end 2"); }));

    onMessageThread (
        [&]
        {
            // The recorder is a local of this test while the processor lives on in the fixture, so
            // it must be unregistered before it goes out of scope.
            processor->removeListener (&host);
            EXPECT_EQ (host.events.joinIntoString (","), "begin 2,value 2,value 2,end 2");
            auto* cutoff = processor->apvts.getParameter ("cutoff");
            // getValue() is normalised to 0..1 and is converted back to the parameter's own range;
            // of 1234 and 1500, the later one must remain.
            EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 1500.0f, 0.01f);
        });
}

TEST_F (RealPage, TransportFromThePageStartsTheSequencer)
{
    open();
    AudioPump audio (*processor, 44100.0, 512);
    emit ("ready", "{}");
    emit ("pattern", R"({"length": 16, "steps": [{"note": 36}, {"note": 38}, {"note": 41}, {"note": 43}]})");
    emit ("transport", R"({"playing": true, "restart": true})");

    // The recorder adds a step only when it differs from the last one, so five entries mean four
    // observed moves, not five pushes.
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.playingSteps.length >= 5"))
        << juce::JSON::toString (pageValue ("window.__zarnixTest.last"));
    const auto steps = pageValue ("window.__zarnixTest.playingSteps");
    // Consecutive entries must be neighbours, with 15 followed by 0. A jump from 3 to 5 would
    // fail, so the pushes have to keep up with the sequencer.
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_EQ ((int) steps[i], ((int) steps[i - 1] + 1) % 16) << juce::JSON::toString (steps);
    EXPECT_EQ ((juce::int64) pageValue ("window.__zarnixTest.last.patternRevision"), 1);
    EXPECT_EQ ((int) pageValue ("window.__zarnixTest.last.pattern[2].note"), 41);
    EXPECT_FALSE (audio.sawOutputOutOfRange());
}

TEST_F (RealPage, AReopenedEditorPushesToItsNewPage)
{
    open();
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.states >= 2"));
    session->close();

    open();
    // open() installs a new recorder whose count starts at 0, so these two states were received by
    // the new page.
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.states >= 2"));
}

// The X server hands the window id of a child that has died to the next program that connects, here the next
// editor's browser child: closing the first editor must leave that window where it is.
TEST_F (RealPage, ClosingAnEditorWhoseBrowserDiedLeavesTheNextEditorsPage)
{
    open();
    const auto children = runningChildProcesses (browserChildMarker);
    ASSERT_EQ (children.size(), 1);
    kill (children[0], SIGKILL);
    // The dead child must be gone before the second editor opens, otherwise its window id would
    // not yet be free for reuse.
    ASSERT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }));

    auto otherProcessor = onMessageThread (
        []
        {
            auto p = std::make_unique<ZarnixAudioProcessor>();
            p->prepareToPlay (44100.0, 512);
            return p;
        });
    auto other = std::make_unique<EditorSession> (*otherProcessor);
    ASSERT_TRUE (other->waitForPage()) << "the second page did not load";

    // Closed only after the second page has loaded, when that page's window may already hold the
    // reused id.
    session->close();
    EXPECT_TRUE (other->waitForScript ("document.readyState === 'complete'"))
        << "the second editor's page went with the first editor";
    other = nullptr;
    onMessageThread ([&] { otherProcessor = nullptr; });
}

TEST_F (RealPage, NotificationsReachThePage)
{
    open();
    // A folder name may hold anything a file name can.
    const auto unusualName = juce::String::fromUTF8 ("MIDI saved: /tmp/it's \"\xc3\xa9t\xc3\xa9\" "
                                                     "\\ \xf0\x9f\x8e\xb9\n\t\x01</script>.mid");
    onMessageThread (
        [&]
        {
            auto* editor = dynamic_cast<ZarnixAudioProcessorEditor*> (session->getEditor());
            ASSERT_NE (editor, nullptr);
            editor->sendNotification ("MIDI saved: /tmp/x.mid", false);
            editor->sendNotification ("Could not create the MIDI file", true);
            editor->sendNotification (unusualName, false);
        });
    // The third notification is the unusual name, so both the slice and index 2 below exist once
    // this holds.
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.notifications.length >= 3"));
    EXPECT_EQ (juce::JSON::toString (pageValue ("window.__zarnixTest.notifications.slice(0, 2)"), true),
               R"([{"message": "MIDI saved: /tmp/x.mid", "error": false}, )"
               R"({"message": "Could not create the MIDI file", "error": true}])");
    // Compared inside the page, against a literal of ASCII only, and in C++ as it comes back.
    EXPECT_TRUE ((bool) pageValue (R"(window.__zarnixTest.notifications[2].message ===
        'MIDI saved: /tmp/it\'s "\u00e9t\u00e9" \\ \ud83c\udfb9\n\t\u0001</script>.mid')"));
    EXPECT_EQ (pageValue ("window.__zarnixTest.notifications[2].message").toString(), unusualName);
}

TEST_F (RealPage, ABrowserChildThatDiesLeavesTheProgramRunning)
{
    open();
    AudioPump audio (*processor, 44100.0, 512);
    emit ("ready", "{}");
    ASSERT_TRUE (session->waitForScript ("window.__zarnixTest.states >= 2"));

    const auto children = runningChildProcesses (browserChildMarker);
    ASSERT_EQ (children.size(), 1);
    kill (children[0], SIGKILL);
    ASSERT_TRUE (waitUntil ([] { return runningChildProcesses (browserChildMarker).isEmpty(); }));

    // The pushes go on into the closed channel; the program and its audio must not mind.
    TickCounter ticks (33);
    ASSERT_TRUE (ticks.waitForTicks (15));
    // Counted after the ticks, so the blocks awaited next were processed well after the child
    // died: from 200, the wait ends at 211.
    const int blocks = audio.blocksProcessed();
    ASSERT_TRUE (waitUntil ([&] { return audio.blocksProcessed() > blocks + 10; }));
    session->close();
}
