#include "support/EditorInspector.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

// What a timer tick does to the processor. That "state" and "notification" reach a page is shown with the real
// browser view in the editor tests.

namespace
{
struct StatePush : ::testing::Test
{
    StatePush()
    {
        editor.reset (dynamic_cast<ZarnixAudioProcessorEditor*> (ProcessorInspector::createEditor (processor)));
    }

    std::atomic<float>& peak() { return SynthEngineInspector::peakLevel (ProcessorInspector::engine (processor)); }

    ZarnixAudioProcessor processor;
    std::unique_ptr<ZarnixAudioProcessorEditor> editor;
};
} // namespace

TEST_F (StatePush, NothingIsBuiltBeforeThePageIsReady)
{
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);

    peak() = 0.5f;
    for (int i = 0; i < 3; ++i)
        EditorInspector::timerCallback (*editor);
    EXPECT_EQ (peak().load(), 0.5f); // left for the first push after "ready"
}

TEST_F (StatePush, EveryTickAfterReadyTakesThePeakAlsoWhileHidden)
{
    EditorInspector::listener (*editor, "ready") (juce::var());
    EditorInspector::webView (*editor)->setVisible (false);
    peak() = 0.5f;
    EditorInspector::timerCallback (*editor);
    EXPECT_EQ (peak().load(), 0.0f);

    EditorInspector::webView (*editor)->setVisible (true);
    peak() = 0.25f;
    EditorInspector::timerCallback (*editor);
    EXPECT_EQ (peak().load(), 0.0f);
}

TEST_F (StatePush, WithoutAViewNothingIsBuiltOrSent)
{
    EditorInspector::listener (*editor, "ready") (juce::var());
    EditorInspector::resetWebView (*editor);
    peak() = 0.5f;
    EditorInspector::timerCallback (*editor);
    EXPECT_EQ (peak().load(), 0.5f);
    editor->sendNotification ("Could not create the MIDI file", true); // nothing to send to, nothing kept
}
