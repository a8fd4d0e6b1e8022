#include "MidiExportSession.h"
#include "Xdotool.h"

#include <mutex>
#include <thread>

// The drag of the exported file out of a real editor window, with real X input (xdotool) and a drop target of the
// test's own, on the tests' private display.

using namespace MidiExportFixtures;

namespace
{
juce::StringArray pointerAt (juce::Point<int> p) { return {"mousemove", juce::String (p.x), juce::String (p.y)}; }

/** The test's XDND drop target in a process of its own; its output is collected as it comes. */
class DropTarget
{
public:
    explicit DropTarget (juce::Rectangle<int> area) : bounds (area)
    {
        started = process.start ({ZARNIX_XDND_TARGET, juce::String (area.getX()), juce::String (area.getY()),
                                  juce::String (area.getWidth()), juce::String (area.getHeight()), "300"},
                                 juce::ChildProcess::wantStdOut);
        if (started)
            reader = std::thread (
                [this]
                {
                    // One byte at a time: a larger read waits until it is full.
                    for (char c = 0; process.readProcessOutput (&c, 1) == 1;)
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        output += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
                    }
                });
    }

    ~DropTarget()
    {
        process.kill();
        if (reader.joinable())
            reader.join();
    }

    juce::StringArray lines() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return juce::StringArray::fromLines (output.trimEnd());
    }

    bool hasLine (const juce::String& line) const { return lines().contains (line); }

    bool waitForLine (const juce::String& line) const
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousDeadlineSeconds * 1000.0;
        while (!hasLine (line))
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            juce::Thread::sleep (10);
        }
        return true;
    }

    /** What was dropped: the lines before "dropped". */
    juce::StringArray dropped() const
    {
        auto all = lines();
        const int end = all.indexOf ("dropped");
        juce::StringArray uris;
        for (int i = 0; i < end; ++i)
            if (!all[i].startsWith ("position") && all[i] != "ready")
                uris.add (all[i]);
        return uris;
    }

    const juce::Rectangle<int> bounds;
    bool started = false;

private:
    juce::ChildProcess process;
    std::thread reader;
    mutable std::mutex lock;
    juce::String output;
};

struct MidiDrag : MidiExportSession
{
    // A test that stopped half-way must not leave the button down for the next one.
    ~MidiDrag() override { xdotool ({"mouseup", "1"}); }

    /** Opens the editor and waits until the page's controller has wired its controls and announced the page. */
    void openPage()
    {
        open();
        ASSERT_TRUE (waitUntil ([this] { return EditorInspector::pageReady (editor()); }));
    }

    /** The centre of the page's MIDI area on the screen. */
    juce::Point<int> midiArea()
    {
        const auto centre = session->valueOf (R"((() => {
            const r = document.getElementById('midiDrop').getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
        })())");
        EXPECT_EQ (centre.size(), 2);
        const auto origin = onMessageThread ([this] { return editor().getScreenPosition(); });
        return origin + juce::Point<int> ((int) centre[0], (int) centre[1]);
    }

    juce::File dragFile()
    {
        return onMessageThread ([this] { return EditorInspector::dragMidiFile (editor()); });
    }

    /** Presses on the area and moves until the page has begun its drag and the editor has taken it over. */
    bool beginDragAt (juce::Point<int> area)
    {
        if (!xdotool (pointerAt (area)) || !xdotool ({"mousedown", "1"}))
            return false;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousDeadlineSeconds * 1000.0;
        for (int step = 1; !dragFile().existsAsFile(); ++step)
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            xdotool (pointerAt (area + juce::Point<int> (juce::jmin (step * 3, 90), step % 2)));
        }
        return true; // the handler has run to its end: it sets the file first and starts the drag in the same call
    }

    /** The pointer is free: a real click reaches the page, on a corner of the panel where no control sits. */
    void expectThePageToTakeAClick()
    {
        const auto at = onMessageThread ([this] { return editor().getScreenPosition(); }) + juce::Point<int> (12, 12);
        ASSERT_TRUE (session
                         ->evaluate ("window.__zarnixMidiTest.clicks = 0; document.addEventListener('click', () => "
                                     "window.__zarnixMidiTest.clicks++, true); true")
                         .ok);
        ASSERT_TRUE (xdotool (pointerAt (at)));
        ASSERT_TRUE (xdotool ({"click", "1"}));
        EXPECT_TRUE (session->waitForScript ("window.__zarnixMidiTest.clicks >= 1"));
    }

    /** A real click on the MIDI area saves into Downloads, and the page's toast says where: the pointer is free
        and the page takes clicks. */
    void expectAClickToSave (juce::Point<int> area, const juce::String& savedName)
    {
        ASSERT_TRUE (xdotool (pointerAt (area)));
        ASSERT_TRUE (xdotool ({"click", "1"}));
        const auto message = "MIDI saved: " + downloads().getChildFile (savedName).getFullPathName();
        EXPECT_EQ (nextNotifications(), message + " | no error");
        EXPECT_TRUE (
            session->waitForScript ("document.getElementById('toast').textContent === " + message.quoted ('\'') +
                                    " && !document.getElementById('toast').classList.contains('error')"));
    }
};
} // namespace

TEST_F (MidiDrag, ADragFromTheMidiAreaDropsTheFileOnAnotherWindow)
{
    onMessageThread ([this] { processor->setPattern (patternOf ({{0, note (36)}})); });
    openPage();
    const auto area = midiArea();
    DropTarget target ({900, 100, 300, 300});
    ASSERT_TRUE (target.started);
    ASSERT_TRUE (target.waitForLine ("ready"));

    ASSERT_TRUE (beginDragAt (area)) << "the page's drag never reached the editor";

    // Once the target has answered a second position, the editor has read its answer to the first: it may drop.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousDeadlineSeconds * 1000.0;
    for (int step = 0; !target.hasLine ("position 2"); ++step)
    {
        ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), deadline) << "the drag never reached the target";
        ASSERT_TRUE (xdotool (pointerAt (target.bounds.getCentre() + juce::Point<int> (step % 7, 0))));
    }
    ASSERT_TRUE (xdotool ({"mouseup", "1"}));
    ASSERT_TRUE (target.waitForLine ("dropped"));

    const auto file = dragFile();
    EXPECT_EQ (target.dropped().joinIntoString ("\n"), "file://" + file.getFullPathName());
    EXPECT_EQ (file.getParentDirectory().getFullPathName(), exportFolder().getFullPathName());
    juce::String error;
    EXPECT_TRUE (readWithIndependentReader (file, error).contains ("0 note_on ch0 24 102")) << error;
    EXPECT_EQ ((int) pageValue ("window.__zarnixMidiTest.notifications.length"), 0) << "a drag that starts reports "
                                                                                       "nothing";

    expectThePageToTakeAClick();
    EXPECT_TRUE (file.existsAsFile()); // the dragged file stays
}

TEST_F (MidiDrag, ADragReleasedOverNoTargetEndsQuietly)
{
    openPage();
    const auto area = midiArea();
    ASSERT_TRUE (beginDragAt (area));
    ASSERT_TRUE (xdotool (pointerAt ({1100, 900})));
    ASSERT_TRUE (xdotool ({"mouseup", "1"}));

    expectThePageToTakeAClick();
    EXPECT_EQ ((int) pageValue ("window.__zarnixMidiTest.notifications.length"), 0);
}

TEST_F (MidiDrag, ADragEventWithoutAHeldButtonStartsNoDrag)
{
    openPage();
    emitFromPage ("midiDrag");
    EXPECT_EQ (nextNotifications(), "Start dragging from the MIDI area and move outside the plug-in | error");
    EXPECT_TRUE (session->waitForScript ("document.getElementById('toast').classList.contains('error')"));
    EXPECT_TRUE (dragFile().existsAsFile()); // written all the same, and named as the latest drag's file

    expectThePageToTakeAClick(); // no grab holds the pointer
}

TEST_F (MidiDrag, AClickOnTheMidiAreaSavesAndThePageShowsWhere)
{
    onMessageThread ([this] { processor->setPattern (patternOf ({{0, note (40)}})); });
    openPage();
    const auto area = midiArea();
    expectAClickToSave (area, "Zarnix-Pattern.mid");
    expectAClickToSave (area, "Zarnix-Pattern2.mid");

    juce::String error;
    EXPECT_TRUE (readWithIndependentReader (downloads().getChildFile ("Zarnix-Pattern2.mid"), error)
                     .contains ("0 note_on ch0 28 102"))
        << error;
}
