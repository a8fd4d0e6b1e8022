/*
 * Opens the plugin's editor without a host and checks its size limits, its background, and the
 * state it keeps about its web page. EditorInspector hands out the listeners the page would call,
 * so the tests send page events by calling them directly. In each test the processor is declared
 * before its editor and so outlives it, as an editor refers to its processor until it is
 * destroyed.
 */
#include "support/EditorInspector.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

namespace
{
/** What a host hears about gestures, per parameter index. */
struct GestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        // Keeping the index in the text lets one joined string check order, count and parameter
        // together.
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }

    juce::StringArray events;
};

// The id goes into the JSON unescaped, so it must not contain quotes or backslashes.
juce::var gesturePayload (const char* id, bool active)
{
    return juce::JSON::parse (juce::String ("{\"id\": \"") + id + "\", \"active\": " + (active ? "true" : "false") +
                              "}");
}

// The caller owns the editor, and destroying it is how the tests close the window. The result is
// null if the processor made an editor of another type.
std::unique_ptr<ZarnixAudioProcessorEditor> openEditor (ZarnixAudioProcessor& processor)
{
    return std::unique_ptr<ZarnixAudioProcessorEditor> (
        dynamic_cast<ZarnixAudioProcessorEditor*> (ProcessorInspector::createEditor (processor)));
}
} // namespace

TEST (EditorWindow, OpensSquareAt768WithTheViewCoveringIt)
{
    ZarnixAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto* view = EditorInspector::webView (*editor);
    ASSERT_NE (view, nullptr);

    EXPECT_EQ (editor->getWidth(), 768);
    EXPECT_EQ (editor->getHeight(), 768);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (view->getParentComponent(), editor.get());
    EXPECT_TRUE (view->isVisible());
    EXPECT_EQ (view->getBounds(), editor->getLocalBounds());
    // Only the page's own "ready" event sets this, so a new editor starts without it.
    EXPECT_FALSE (EditorInspector::pageReady (*editor));
}

TEST (EditorWindow, SizeRequestsAreConstrainedToASquareFrom720To1254)
{
    ZarnixAudioProcessor processor;
    auto editor = openEditor (processor);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const struct
    {
        int width, height;
    } requests[] = {{500, 500}, {2000, 2000}, {900, 1000}, {1000, 760}, {300, 1800}, {1254, 719}, {800, 800}};
    for (const auto& request : requests)
    {
        SCOPED_TRACE (juce::String (request.width) + "x" + juce::String (request.height));
        auto bounds = juce::Rectangle<int> (0, 0, request.width, request.height);
        // The last four flags name the edges being dragged, top, left, bottom and right, so this
        // acts as a pull on the bottom right corner.
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), bounds.getHeight());
        EXPECT_GE (bounds.getWidth(), 720);
        EXPECT_LE (bounds.getWidth(), 1254);
        // A square request has one right answer, its side clamped to the range: 500 gives 720,
        // 2000 gives 1254 and 800 stays. For the others the test leaves open which side decides.
        if (request.width == request.height)
        {
            EXPECT_EQ (bounds.getWidth(), juce::jlimit (720, 1254, request.width));
        }

        // The new size also becomes the previous bounds for the next request.
        editor->setSize (bounds.getWidth(), bounds.getHeight());
        EXPECT_EQ (EditorInspector::webView (*editor)->getBounds(), editor->getLocalBounds());
    }
}

TEST (EditorWindow, PaintsThePageBackground)
{
    ZarnixAudioProcessor processor;
    auto editor = openEditor (processor);
    // The image starts out transparent, so the opaque colour can only come from paint.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    editor->paint (g);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff0c0b08u);
}

TEST (EditorWindow, ClosingEndsOpenKnobGesturesOnlyAndOnce)
{
    ZarnixAudioProcessor processor;
    GestureRecorder host;
    processor.addListener (&host);
    {
        auto editor = openEditor (processor);
        const auto gesture = EditorInspector::listener (*editor, "gesture");
        gesture (gesturePayload ("cutoff", true));
        gesture (gesturePayload ("sample", true));
        EXPECT_EQ (host.events.joinIntoString (","), "begin 2,begin 0");
        EXPECT_EQ (ProcessorInspector::activeGestureIds (processor).joinIntoString (","), "cutoff,sample");
        // Drops the two begins, so that what is left after the scope comes from closing the editor
        // alone.
        host.events.clear();
    }
    EXPECT_EQ (host.events.joinIntoString (","), "end 2"); // once, and none for the knobs that had none open
    // The sample gesture outlives the editor: closing ends the one for cutoff and leaves this one
    // open.
    EXPECT_EQ (ProcessorInspector::activeGestureIds (processor).joinIntoString (","), "sample");
    // The recorder is destroyed before the processor, which would otherwise be left with a
    // dangling listener.
    processor.removeListener (&host);
}

TEST (EditorWindow, EachEditorWaitsForItsOwnPage)
{
    ZarnixAudioProcessor processor;
    {
        auto first = openEditor (processor);
        EditorInspector::listener (*first, "ready") (juce::var());
        EXPECT_TRUE (EditorInspector::pageReady (*first));
    }
    // Same processor, new editor: readiness must not be carried over through the processor.
    auto second = openEditor (processor);
    EXPECT_FALSE (EditorInspector::pageReady (*second));
}
