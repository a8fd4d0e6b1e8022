#include "EditorSession.h"
#include "support/AudioPump.h"
#include "support/EditorInspector.h"

#include <gtest/gtest.h>

// The real page with its real controller in the editor's own browser view: it starts by itself, follows the host,
// and its generate button makes the sequencer play.

namespace
{
// Installed after the page has loaded: the pushes the page receives, and any script error from then on.
const char* const pageWatcher = R"(
(() => {
    const w = window.__zarnixWatch = { states: 0, last: null, errors: [] };
    window.addEventListener('error', e => w.errors.push(String(e.message)));
    window.addEventListener('unhandledrejection', e => w.errors.push(String(e.reason)));
    window.__JUCE__.backend.addEventListener('state', s => { w.states++; w.last = s; });
    return true;
})()
)";

struct ControllerPage : ::testing::Test
{
    ControllerPage()
    {
        processor = onMessageThread (
            []
            {
                auto p = std::make_unique<ZarnixAudioProcessor>();
                p->prepareToPlay (44100.0, 512);
                return p;
            });
    }

    ~ControllerPage() override
    {
        session = nullptr;
        onMessageThread ([this] { processor = nullptr; });
    }

    juce::String pageText (const juce::String& selector)
    {
        return session->valueOf ("document.querySelector('" + selector + "').textContent").toString();
    }

    void setFromHost (const char* id, float plainValue)
    {
        onMessageThread (
            [this, id, plainValue]
            {
                auto* parameter = processor->apvts.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
            });
    }

    std::unique_ptr<ZarnixAudioProcessor> processor;
    std::unique_ptr<EditorSession> session;
};
} // namespace

TEST_F (ControllerPage, StartsByItselfFollowsTheHostAndPlaysAGeneratedPattern)
{
    AudioPump audio (*processor, 44100.0, 512);
    session = std::make_unique<EditorSession> (*processor);
    ASSERT_TRUE (session->waitForPage()) << "the page did not load";

    // The controller's last start-up step announces the page: nobody else sends "ready" here.
    auto* editor = dynamic_cast<ZarnixAudioProcessorEditor*> (session->getEditor());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitUntil ([editor] { return EditorInspector::pageReady (*editor); }))
        << "the page never sent \"ready\": its script stopped before the end of start-up";
    ASSERT_TRUE (session->evaluate (pageWatcher).ok);
    ASSERT_TRUE (session->waitForScript ("window.__zarnixWatch.states >= 2"));

    // Everything that start-up builds is there.
    EXPECT_EQ ((int) session->valueOf ("document.querySelectorAll('#patternGrid .pattern-step').length"), 32);
    EXPECT_EQ ((int) session->valueOf ("document.querySelectorAll('#keyboard .key').length"), 25);
    // Waited for in the page, then read back: text outside ASCII comes back to C++ exactly.
    EXPECT_TRUE (
        session->waitForScript ("document.getElementById('patternStatus').textContent === 'Stopped \\u00b7 16 steps'"));
    EXPECT_EQ (pageText ("#patternStatus"), juce::String::fromUTF8 ("Stopped \xc2\xb7 16 steps"));
    EXPECT_EQ (pageText ("output[for=cutoff]"), "3.6 kHz");
    EXPECT_TRUE (session->waitForScript ("document.querySelector('output[for=output]').textContent === "
                                         "'\\u22123.0 dB'"));
    EXPECT_EQ (pageText ("output[for=output]"), juce::String::fromUTF8 ("\xe2\x88\x92"
                                                                        "3.0 dB"));

    // Values the host sets show in the knobs' readouts and switches at the next pushes.
    setFromHost ("cutoff", 500.0f);
    setFromHost ("resonance", 0.3f);
    setFromHost ("delay", 0.0f);
    ASSERT_TRUE (session->waitForScript ("document.querySelector('output[for=cutoff]').textContent === '500 Hz'"))
        << pageText ("output[for=cutoff]");
    ASSERT_TRUE (session->waitForScript ("document.querySelector('output[for=resonance]').textContent === '30%'"));
    ASSERT_TRUE (session->waitForScript (
        "document.querySelector('.fx-button[data-effect=\"delay\"]').getAttribute('aria-pressed') === 'false'"));
    EXPECT_FALSE (processor->isTransportPlaying());
    EXPECT_EQ (audio.loudestOutput(), 0.0f) << "sound before anything was played";

    // A click on the generate button publishes the page's pattern and starts the sequencer.
    const auto revisionBefore = onMessageThread ([this] { return processor->getPatternSnapshot().revision; });
    ASSERT_TRUE (session->evaluate ("document.getElementById('generatePattern').click(); true").ok);
    ASSERT_TRUE (waitUntil ([this] { return processor->isTransportPlaying(); }));
    const auto published = onMessageThread ([this] { return processor->getPatternSnapshot(); });
    EXPECT_GT (published.revision, revisionBefore);

    ASSERT_TRUE (
        session->waitForScript ("window.__zarnixWatch.last.patternRevision === " + juce::String (published.revision)));
    // What the processor holds is what the page shows.
    const auto titles =
        session->valueOf ("[...document.querySelectorAll('#patternGrid .pattern-step')].map(s => s.title)");
    const auto pushed = session->valueOf ("window.__zarnixWatch.last.pattern");
    ASSERT_EQ (titles.size(), 32);
    ASSERT_EQ (pushed.size(), 32);
    for (int i = 0; i < 32; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ ((int) pushed[i]["note"], published.steps[(size_t) i].note);
        EXPECT_EQ (titles[i].toString().contains (": rest"), published.steps[(size_t) i].note < 0);
    }
    EXPECT_GE (published.steps[0].note, 48) << "a generated pattern starts on its root";
    EXPECT_TRUE (pageText ("#patternStatus").startsWith ("Playing"));

    // The sequencer runs through the steps, and the host hears it.
    ASSERT_TRUE (
        session->waitForScript ("window.__zarnixWatch.last.playing && window.__zarnixWatch.last.currentStep >= 2"));
    ASSERT_TRUE (waitUntil ([&] { return audio.loudestOutput() > 0.01f; })) << audio.loudestOutput();
    EXPECT_FALSE (audio.sawOutputOutOfRange());
    ASSERT_TRUE (session->waitForScript ("document.querySelectorAll('#patternGrid .current').length === 1"));

    // Stop stops it.
    ASSERT_TRUE (session->evaluate ("document.getElementById('stopPattern').click(); true").ok);
    ASSERT_TRUE (waitUntil ([this] { return !processor->isTransportPlaying(); }));

    EXPECT_EQ (juce::JSON::toString (session->valueOf ("window.__zarnixWatch.errors")), "[]");
}
