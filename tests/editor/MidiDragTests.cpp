#include "MidiExportSession.h"

#include <mutex>
#include <thread>

// The drag of the exported file out of a real editor window, with real X input (xdotool) and a drop target of the
// test's own, on the tests' private display.

using namespace MidiExportFixtures;

namespace
{
/** Runs xdotool with the given commands and waits for it. */
bool xdotool (const juce::StringArray& commands)
{
    juce::StringArray arguments{ZARNIX_XDOTOOL};
    arguments.addArray (commands);
    juce::ChildProcess process;
    return process.start (arguments, 0) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
}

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

    /** A stand-in for the page's MIDI area with the same contract: its drag start sends "midiDrag" and cancels the
        page's own drag. It counts the clicks it gets. Returns its centre on the screen. */
    juce::Point<int> placeMidiArea()
    {
        const auto placed = session->evaluate (R"(
            (() => {
                const area = document.createElement('div');
                area.id = 'testMidiArea';
                area.draggable = true;
                area.textContent = 'Drag MIDI to DAW';
                area.style.cssText = 'position:fixed;left:60px;top:60px;width:240px;height:90px;z-index:1000;' +
                                     'background:#d8b75c;';
                window.__zarnixMidiTest.clicks = 0;
                area.addEventListener('click', () => window.__zarnixMidiTest.clicks++);
                area.addEventListener('dragstart', event => {
                    event.dataTransfer.setData('text/plain', 'Zarnix MIDI');
                    event.dataTransfer.effectAllowed = 'copy';
                    window.__JUCE__.backend.emitEvent('midiDrag', {});
                    event.preventDefault();
                });
                document.body.appendChild(area);
                const r = area.getBoundingClientRect();
                return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
            })())");
        EXPECT_TRUE (placed.ok) << placed.error;
        const auto origin = onMessageThread ([this] { return editor().getScreenPosition(); });
        return origin + juce::Point<int> ((int) placed.value[0], (int) placed.value[1]);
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

    int pageClicks() { return (int) pageValue ("window.__zarnixMidiTest.clicks"); }

    int notificationCount() { return (int) pageValue ("window.__zarnixMidiTest.notifications.length"); }
};
} // namespace

TEST_F (MidiDrag, ADragFromTheMidiAreaDropsTheFileOnAnotherWindow)
{
    onMessageThread ([this] { processor->setPattern (patternOf ({{0, note (36)}})); });
    open();
    const auto area = placeMidiArea();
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
    EXPECT_EQ (notificationCount(), 0); // a drag that starts reports nothing

    // The pointer is free again and the page takes clicks as before.
    ASSERT_TRUE (xdotool (pointerAt (area)));
    ASSERT_TRUE (xdotool ({"click", "1"}));
    EXPECT_TRUE (session->waitForScript ("window.__zarnixMidiTest.clicks >= 1"));
}

TEST_F (MidiDrag, ADragReleasedOverNoTargetEndsQuietly)
{
    open();
    const auto area = placeMidiArea();
    ASSERT_TRUE (beginDragAt (area));
    ASSERT_TRUE (xdotool (pointerAt ({1100, 900})));
    ASSERT_TRUE (xdotool ({"mouseup", "1"}));

    ASSERT_TRUE (xdotool (pointerAt (area)));
    ASSERT_TRUE (xdotool ({"click", "1"}));
    EXPECT_TRUE (session->waitForScript ("window.__zarnixMidiTest.clicks >= 1"));
    EXPECT_EQ (notificationCount(), 0);
}

TEST_F (MidiDrag, ADragEventWithoutAHeldButtonStartsNoDrag)
{
    open();
    const auto area = placeMidiArea();
    emitFromPage ("midiDrag");
    EXPECT_EQ (nextNotifications(), "Start dragging from the MIDI area and move outside the plug-in | error");
    EXPECT_TRUE (dragFile().existsAsFile()); // written all the same, and named as the latest drag's file

    // No grab holds the pointer: the next click reaches the page.
    ASSERT_TRUE (xdotool (pointerAt (area)));
    ASSERT_TRUE (xdotool ({"click", "1"}));
    EXPECT_TRUE (session->waitForScript ("window.__zarnixMidiTest.clicks >= 1"));
}
