/*
 * Sends page events straight into the listeners of a real editor and checks the effect on the
 * processor behind it: parameter values, host notifications, the published pattern, transport
 * flags and the MIDI that the next blocks produce. The fixture owns the processor, the editor and
 * a recorder registered as the processor's listener, and its send helpers look up a listener by
 * event id and call it directly. Most tests walk a table of payloads with expected results, and
 * the cases of one test share the same processor, so their order can matter. Notes and transport
 * changes show up in MIDI only after a capture has run audio through the processor.
 */
#include "support/EditorInspector.h"
#include "support/HostRecorder.h"
#include "support/Inspectors.h"
#include "support/MidiCapture.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

// The page's events, driven through the listeners the editor registers, with payloads parsed from JSON text as the
// framework parses them, and checked through what the processor then holds.

namespace
{
// Valid JSON whose top level is not an object. The array wraps an object that would name a real
// parameter, so a listener that unwrapped it or searched inside would be caught. Five events are
// tested with this list, and each must leave the processor as it was.
const char* const nonObjectPayloads[] = {"42", "\"cutoff\"", "true", "null", "[{\"id\": \"cutoff\"}]", "0.5"};

/** A payload object built directly, for numbers that JSON text cannot carry (infinities, NaN, -0). */
juce::var payloadOf (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The object is reference-counted, and the var on the next line takes the first reference. It
    // is freed with the last var that refers to it, so the raw pointer must not be deleted here
    // and needs no owner of its own.
    auto* object = new juce::DynamicObject();
    const juce::var payload (object);
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);
    return payload;
}

/** Names a value for a failure message without the framework's text conversion, which cannot take a NaN. */
std::string labelOf (const juce::var& value)
{
    // The type tests decide the branch, so 1, true, 1.0 and "1" give different labels. A NaN goes
    // through the stream as a double, and whatever is left is an integer, printed at 64 bits so
    // that 2147483648 keeps its value.
    std::ostringstream label;
    if (value.isString())
        label << "string \"" << value.toString() << "\"";
    else if (value.isBool())
        label << "bool " << ((bool) value ? "true" : "false");
    else if (value.isDouble())
        label << "double " << (double) value;
    else
        label << (value.isInt64() ? "int64 " : "int ") << (juce::int64) value;
    return label.str();
}

constexpr double infinity = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a plain min/max clamp gives a result that depends on the
// order of its arguments. The tables therefore give it rows of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
const juce::var twoTo31 ((juce::int64) 1 << 31);              // the framework's JSON reader makes these int64
const juce::var twoTo32Plus60 (((juce::int64) 1 << 32) + 60); // an int conversion would keep the 60
// This is -4294967279. Cut to 32 bits it would become 17, which as a length selects 32 steps;
// saturated it stays negative and selects 16. The two conversions thus give visibly different
// results.
const juce::var minusTwoTo32Plus17 (-((juce::int64) 1 << 32) + 17);

// The processor is declared before the editor and the recorder, so it is constructed first and
// destroyed last. Both of the others depend on it being alive.
struct PageEvents : ::testing::Test
{
    PageEvents()
    {
        // Preparing comes first because later captures process audio, which requires a prepared
        // processor. The tests run at most 512 samples at a time, matching the size given here.
        processor.prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<ZarnixAudioProcessorEditor*> (ProcessorInspector::createEditor (processor)));
        processor.addListener (&host);
    }

    ~PageEvents() override
    {
        // The recorder is the last member and so the first to be destroyed. It has to be
        // unregistered here, or the processor would be left holding a pointer to a dead listener.
        processor.removeListener (&host);
        editor = nullptr;
    }

    void send (const char* eventId, const juce::String& json) { sendPayload (eventId, juce::JSON::fromString (json)); }

    // The listener is looked up again on each call, so this keeps working after a test has
    // replaced the editor. The assertion returns from this helper only: with an unknown event id
    // the test is marked failed, but its remaining lines still run.
    void sendPayload (const char* eventId, const juce::var& payload)
    {
        const auto listener = EditorInspector::listener (*editor, eventId);
        ASSERT_TRUE (listener != nullptr) << eventId;
        listener (payload);
    }

    // The returned pointer shares ownership, so a pattern that a test holds stays readable after a
    // later event has published another one.
    std::shared_ptr<const zarnix::PatternState> published()
    {
        return ProcessorInspector::currentPattern (processor).load();
    }

    ZarnixAudioProcessor processor;
    std::unique_ptr<ZarnixAudioProcessorEditor> editor;
    HostRecorder host;
};
} // namespace

// Comparing one joined string checks the names, their number and their order at once. Adding,
// renaming or reordering a listener in the editor has to be matched here.
TEST_F (PageEvents, TheEightListenersInTheirOrder)
{
    juce::StringArray ids;
    const auto options = EditorInspector::browserOptions (*editor);
    for (const auto& listener : options.getEventListeners())
        ids.add (listener.first.toString());
    EXPECT_EQ (ids.joinIntoString (","), "ready,parameter,gesture,pattern,transport,note,midiDrag,midiSave");

    EXPECT_TRUE (options.getNativeIntegrationsEnabled());
    EXPECT_TRUE (options.keepsPageLoadedWhenBrowserIsHidden());
    EXPECT_TRUE (options.getResourceProvider() != nullptr);
    EXPECT_FALSE (options.getAllowedOrigin().has_value());
    EXPECT_EQ (options.getBackend(), juce::WebBrowserComponent::Options::Backend::webview2);
    EXPECT_EQ (options.getWinWebView2BackendOptions().getUserDataFolder(),
               juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Zarnix-WebView2"));
    EXPECT_TRUE (options.getNativeFunctions().empty());
    EXPECT_TRUE (options.getUserScripts().isEmpty());
    EXPECT_TRUE (options.getInitialisationData().empty());
    EXPECT_TRUE (options.getUserAgent().isEmpty());
}

// The event itself marks the page as ready; its payload has no influence, not even when it is no
// object.
TEST_F (PageEvents, ReadyWithAnyPayload)
{
    for (const auto* payload : {"{}", "42", "\"hello\"", "null", "[1, 2]"})
    {
        // Each payload gets a fresh editor, since a flag already set by the previous one would
        // prove nothing. The new editor is built before reset destroys the old one, so two exist
        // for a moment.
        editor.reset (dynamic_cast<ZarnixAudioProcessorEditor*> (ProcessorInspector::createEditor (processor)));
        ASSERT_FALSE (EditorInspector::pageReady (*editor));
        send ("ready", payload);
        EXPECT_TRUE (EditorInspector::pageReady (*editor)) << payload;
    }
}

TEST_F (PageEvents, ParameterValuesInTheirOwnGesture)
{
    // The rows run in order on one processor. The null row for cutoff follows the one that sets
    // 16000, so its 35 cannot be left over from an earlier row. One row also puts the value before
    // the id, as key order must not matter.
    const struct
    {
        const char* json;
        const char* id;
        float expected;
    } cases[] = {
        {R"({"id": "cutoff"})", "cutoff", 35.0f}, // a missing value reads 0, snapped to the range's bottom
        {R"({"id": "cutoff", "value": 99999})", "cutoff", 16000.0f},
        {R"({"id": "cutoff", "value": null})", "cutoff", 35.0f},
        {R"({"id": "cutoff", "value": "1234.5"})", "cutoff", 1234.5f},
        {R"({"id": "decay", "value": 612.25})", "decay", 612.25f},
        {R"({"value": 3, "id": "sample"})", "sample", 3.0f},
        {R"({"id": "octave", "value": 1.7})", "octave", 2.0f}, // a value is snapped, not truncated
        {R"({"id": "distortion", "value": false})", "distortion", 0.0f},
        {R"({"id": "distortion", "value": true})", "distortion", 1.0f},
        {R"({"id": "patternLength", "value": 1})", "patternLength", 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        send ("parameter", c.json);
        EXPECT_NEAR (plainValue (processor, c.id), c.expected, 1.0e-3f);
        // The recorder names parameters by index. Looking the index up keeps this test independent
        // of the order in which the parameters are declared.
        const auto index = processor.apvts.getParameter (c.id)->getParameterIndex();
        const auto n = juce::String (index);
        // With no gesture open, a single value has to arrive at the host as a complete begin,
        // value, end sequence. The exact match also shows that nothing was left from the previous
        // row.
        EXPECT_EQ (host.take(), "begin " + n + ",value " + n + ",end " + n);
    }
}

TEST_F (PageEvents, ParametersThatNameNothingChangeNothing)
{
    // Comparing the whole saved state byte for byte catches a change to any stored parameter, not
    // just to cutoff.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    juce::StringArray payloads (nonObjectPayloads, (int) std::size (nonObjectPayloads)); // not null-terminated
    // These are objects, but their id is missing, null, empty, unknown or wrong in case: "Cutoff"
    // must not match "cutoff".
    payloads.addArray ({R"({"value": 500})", R"({"id": "Cutoff", "value": 500})", R"({"id": "nonsense", "value": 1})",
                        R"({"id": null, "value": 500})", R"({"id": "", "value": 500})"});
    for (const auto& payload : payloads)
    {
        send ("parameter", payload);
        send ("gesture", payload);
        // The recorder is not emptied inside the loop, so after one stray event the later payloads
        // fail too. The first failure names the payload responsible.
        EXPECT_TRUE (host.events.isEmpty()) << payload;
    }
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
    // Open gestures are checked separately, because the comparison of saved states is not aimed at
    // them.
    EXPECT_TRUE (ProcessorInspector::activeGestureIds (processor).isEmpty());
}

TEST_F (PageEvents, GesturesOpenOnceAndCloseOnce)
{
    // Opening twice must give the host one begin, and closing twice one end, so that its begin and
    // end calls stay paired even if the page repeats itself.
    send ("gesture", R"({"id": "cutoff", "active": true})");
    send ("gesture", R"({"id": "cutoff", "active": true})");
    // The number is cutoff's parameter index, written out here, as is the 5 for decay further
    // down. Inserting a parameter ahead of either one changes these strings.
    EXPECT_EQ (host.take(), "begin 2");

    // Inside an open gesture the values come alone.
    send ("parameter", R"({"id": "cutoff", "value": 800})");
    send ("parameter", R"({"id": "cutoff", "value": 900})");
    EXPECT_EQ (host.take(), "value 2,value 2");
    EXPECT_NEAR (plainValue (processor, "cutoff"), 900.0f, 1.0e-3f);

    send ("gesture", R"({"id": "cutoff"})"); // a missing "active" closes
    send ("gesture", R"({"id": "cutoff", "active": false})");
    EXPECT_EQ (host.take(), "end 2");

    // The flag is read loosely: 1 and "true" open, 0 and null close. The position of the key in
    // the object makes no difference.
    const struct
    {
        const char* open;
        const char* close;
    } spellings[] = {{R"({"id": "decay", "active": 1})", R"({"id": "decay", "active": 0})"},
                     {R"({"active": "true", "id": "decay"})", R"({"active": null, "id": "decay"})"}};
    for (const auto& s : spellings)
    {
        send ("gesture", s.open);
        EXPECT_EQ (ProcessorInspector::activeGestureIds (processor).joinIntoString (","), "decay") << s.open;
        send ("gesture", s.close);
        EXPECT_TRUE (ProcessorInspector::activeGestureIds (processor).isEmpty()) << s.close;
        EXPECT_EQ (host.take(), "begin 5,end 5");
    }
}

TEST_F (PageEvents, PatternsAreBuiltFromTheirStepsAndPublished)
{
    const auto rest = zarnix::PatternStep{};
    // The default velocity 0.8 and gate 0.78 are what a step gets when the payload leaves those
    // keys out or sets them to null, so a row spells out only what differs.
    const auto note = [] (int n, float velocity = 0.8f, float gate = 0.78f, bool accent = false, bool slide = false) {
        return zarnix::PatternStep{n, velocity, gate, accent, slide};
    };

    // Forty steps with notes 40 to 79 for a pattern of 32. The last eight have to be dropped
    // without disturbing the ones before them.
    juce::String fortySteps = R"({"length": 32, "steps": [)";
    for (int i = 0; i < 40; ++i)
        fortySteps << (i > 0 ? ", " : "") << "{\"note\": " << (40 + i) << "}";
    fortySteps << "]}";

    // Lengths come out as 16 or 32 only: up to 16 after truncation gives 16, anything above gives
    // 32. List entries that are not objects become rests but keep their place, so in [null, 7,
    // {"note": 40}, "x", {}] the notes land on steps 2 and 4. A negative note turns the step into
    // a rest and drops accent and slide, while its velocity and gate are still clamped, here from
    // 0 and 3 to 0.01 and 1.
    const struct
    {
        juce::String json;
        int length;
        std::vector<std::pair<int, zarnix::PatternStep>> steps; // the others are rests
    } cases[] = {
        {"{}", 16, {}},
        {R"({"length": 32})", 32, {}},
        {R"({"length": 0, "steps": []})", 16, {}},
        {R"({"length": 16})", 16, {}},
        {R"({"length": 17})", 32, {}},
        {R"({"length": 16.9})", 16, {}}, // truncated to 16, not rounded to 17
        {R"({"length": "32"})", 32, {}},
        {R"({"length": null})", 16, {}},
        {R"({"length": 3000000000})", 32, {}}, // an int64 from the JSON reader
        {R"({"length": -4294967279})", 16, {}},
        {R"({"steps": [{"note": 4294967356}, {"note": 1e300}, {"note": -1e300, "accent": true}]})",
         16,
         {{0, note (127)}, {1, note (127)}}},
        {R"({"length": 32, "steps": "not a list"})", 32, {}},
        {R"({"length": 16, "steps": {"note": 40}})", 16, {}},
        {R"({"steps": [null, 7, {"note": 40}, "x", {}]})", 16, {{2, note (40)}, {4, note (0)}}},
        {R"({"steps": [{"velocity": 0.5}]})", 16, {{0, note (0, 0.5f)}}}, // no "note": note 0, not a rest
        {R"({"steps": [{"note": "45", "velocity": "0.25", "gate": null, "accent": 1, "slide": true}]})",
         16,
         {{0, note (45, 0.25f, 0.78f, true, true)}}},
        {R"({"steps": [{"note": 60.9, "velocity": null, "gate": 0.5, "accent": false, "slide": null}]})",
         16,
         {{0, note (60, 0.8f, 0.5f)}}},
        {R"({"steps": [{"note": -3, "accent": true, "slide": true, "velocity": 0, "gate": 3}]})",
         16,
         {{0, zarnix::PatternStep{-1, 0.01f, 1.0f, false, false}}}},
        {R"({"steps": [{"note": 200, "velocity": 2, "gate": 0, "accent": true}]})",
         16,
         {{0, note (127, 1.0f, 0.1f, true)}}},
        {R"({"length": 32, "steps": [{"note": null}]})", 32, {{0, note (0)}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json.toStdString());
        // Each accepted event must raise the revision by exactly one, and the UI state must report
        // the same number as the published pattern.
        const auto revisionBefore = (juce::int64) processor.buildUiState()["patternRevision"];
        send ("pattern", c.json);
        const auto pattern = published();
        ASSERT_NE (pattern, nullptr);
        EXPECT_EQ (pattern->length, c.length);
        EXPECT_EQ (pattern->revision, revisionBefore + 1);
        EXPECT_EQ ((juce::int64) processor.buildUiState()["patternRevision"], revisionBefore + 1);
        // All the slots are compared, including those beyond a length of 16, so notes from an
        // earlier row cannot survive there unnoticed.
        for (int i = 0; i < zarnix::PatternState::maxSteps; ++i)
        {
            auto expected = rest;
            for (const auto& [index, step] : c.steps)
                if (index == i)
                    expected = step;
            const auto& actual = pattern->steps[(size_t) i];
            EXPECT_EQ (actual.note, expected.note) << "step " << i;
            EXPECT_FLOAT_EQ (actual.velocity, expected.velocity) << "step " << i;
            EXPECT_FLOAT_EQ (actual.gate, expected.gate) << "step " << i;
            EXPECT_EQ (actual.accent, expected.accent) << "step " << i;
            EXPECT_EQ (actual.slide, expected.slide) << "step " << i;
        }
    }

    send ("pattern", fortySteps);
    const auto pattern = published();
    EXPECT_EQ (pattern->length, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (pattern->steps[(size_t) i].note, 40 + i);

    // An empty object publishes a fresh pattern of 16 rests, as the first row shows, whereas a
    // payload that is no object must publish nothing. The unchanged revision proves the second
    // half.
    const auto revision = pattern->revision;
    for (const auto* payload : nonObjectPayloads)
        send ("pattern", payload);
    EXPECT_EQ (published()->revision, revision);
}

TEST_F (PageEvents, PublishedPatternsReachTheSequencer)
{
    setPlainValue (processor, "patternLength", 0);
    // Only step 0 holds a note, so the first event captured after a restart has to be that note.
    send ("pattern", R"({"length": 16, "steps": [{"note": 50, "velocity": 1}]})");
    send ("transport", R"({"playing": true, "restart": true})");
    MidiCapture capture (processor);
    capture.run (512, 512);
    // Stops the test before the first element of an empty list is read.
    ASSERT_FALSE (capture.events.empty());
    EXPECT_TRUE (capture.events[0].isNoteOn());
    EXPECT_EQ (capture.events[0].data1, 50);
}

TEST_F (PageEvents, TransportFlags)
{
    // A reference to the processor's own flag, not a copy, so the test can clear it before an
    // event and read it afterwards.
    auto& restartRequested = ProcessorInspector::restartRequested (processor);
    const struct
    {
        const char* json;
        bool playing, restart;
    } cases[] = {
        {R"({"playing": true})", true, false},
        {R"({"restart": true})", false, true}, // a restart alone stops
        {R"({"playing": true, "restart": true})", true, true},
        {R"({"playing": 1, "restart": 0})", true, false},
        {R"({"playing": "true"})", true, false},
        {R"({"playing": null, "restart": null})", false, false},
        {"{}", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // Playing starts as the opposite of the expected result and the restart flag starts
        // cleared. A listener that did nothing would therefore fail each row.
        processor.setTransportPlaying (!c.playing, false);
        restartRequested = false;
        send ("transport", c.json);
        EXPECT_EQ (processor.isTransportPlaying(), c.playing);
        EXPECT_EQ (restartRequested.load(), c.restart);
    }

    // Playing is switched on first because a missing "playing" key means stop: if one of these
    // payloads were treated as an empty object, the transport would halt.
    processor.setTransportPlaying (true, false);
    restartRequested = false;
    for (const auto* payload : nonObjectPayloads)
        send ("transport", payload);
    EXPECT_TRUE (processor.isTransportPlaying());
    EXPECT_FALSE (restartRequested.load());

    // What the page's play does: the next block starts the sequencer at its first step.
    processor.setTransportPlaying (false, false);
    // A block with the transport stopped establishes -1 as the current step. The 0 after the next
    // block then has to come from the play event.
    MidiCapture (processor).run (512, 512);
    EXPECT_EQ (ProcessorInspector::currentStep (processor).load(), -1);
    send ("transport", R"({"playing": true, "restart": true})");
    MidiCapture (processor).run (512, 512);
    EXPECT_EQ (ProcessorInspector::currentStep (processor).load(), 0);
}

TEST_F (PageEvents, NotesReachTheNextAudioBlock)
{
    // Velocity becomes a byte by scaling with 127 and rounding, so 0.5 gives 63.5 and then 64. A
    // velocity of 0 must still give 1, because MIDI reads a note-on with velocity byte 0 as a
    // note-off. Note 4294967356 has to saturate to 127; cut to 32 bits it would play 60. Note-offs
    // carry 0 whatever velocity was sent.
    const struct
    {
        const char* json;
        int status, data1, data2;
    } cases[] = {
        {R"({"note": 48, "on": true})", 0x90, 48, 108}, // 0.85 x 127 = 107.95
        {R"({"note": 48, "on": true, "velocity": 0})", 0x90, 48, 1},
        {R"({"note": 48, "on": true, "velocity": 1})", 0x90, 48, 127},
        {R"({"note": 200, "on": true, "velocity": 0.5})", 0x90, 127, 64},
        {R"({"note": -4, "on": true, "velocity": 0.5})", 0x90, 0, 64},
        {R"({"note": 1e300, "on": true, "velocity": 1e300})", 0x90, 127, 127},
        {R"({"note": -3000000000, "on": true, "velocity": -1e300})", 0x90, 0, 1},
        {R"({"note": 4294967356, "on": true})", 0x90, 127, 108},
        {R"({"note": "50", "on": "true", "velocity": "0.5"})", 0x90, 50, 64},
        {R"({"note": 60.7, "on": 1, "velocity": null})", 0x90, 60, 108},
        {R"({"on": true})", 0x90, 0, 108},
        {R"({"note": 60})", 0x80, 60, 0}, // a missing "on" is a note-off
        {R"({"note": 60, "on": false, "velocity": 0.9})", 0x80, 60, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        send ("note", c.json);
        // The event is sent before any audio runs, so the note has to wait in the processor until
        // this capture. Exactly one event per row also shows that a note is delivered once and not
        // repeated in later blocks.
        MidiCapture capture (processor);
        capture.run (256, 256);
        ASSERT_EQ (capture.events.size(), 1u);
        EXPECT_EQ (capture.events[0].status, c.status);
        EXPECT_EQ (capture.events[0].data1, c.data1);
        EXPECT_EQ (capture.events[0].data2, c.data2);
    }

    for (const auto* payload : nonObjectPayloads)
        send ("note", payload);
    // One run after all the payloads is enough, as a note queued by any of them would appear in
    // it.
    MidiCapture capture (processor);
    capture.run (256, 256);
    EXPECT_TRUE (capture.events.empty());
}

// Every number of every page event, over the whole range of doubles and in each type a payload may hold it in:
// integers are truncated towards zero and saturated before the processor's clamps; floats saturate; a value that
// is not a number reads like a missing key.
TEST_F (PageEvents, IntegersAtTheEdgesOfEveryRange)
{
    // The same value is read as pattern length, step note and played note, which treat negatives
    // differently: -1 gives length 16, a rest in the pattern, but note 0 when played. Truncation
    // comes before these rules, so -0.999 becomes 0 and remains a note, and 16.999 still gives 16
    // steps.
    const struct
    {
        juce::var value;
        int length, stepNote, playedNote; // step note -1: a rest
    } cases[] = {
        {0, 16, 0, 0},
        {-0.0, 16, 0, 0},
        {1.0e300, 32, 127, 127},
        {-1.0e300, 16, -1, 0},
        {infinity, 32, 127, 127},
        {-infinity, 16, -1, 0},
        {notANumber, 16, 0, 0}, // like a missing key
        {twoTo31, 32, 127, 127},
        {twoTo32Plus60, 32, 127, 127},
        {minusTwoTo32Plus17, 16, -1, 0},
        {3.0e9, 32, 127, 127},
        {-3.0e9, 16, -1, 0},
        {1.0e-300, 16, 0, 0},
        {16.999, 16, 16, 16},
        {17.0, 32, 17, 17},
        {127.999, 32, 127, 127},
        {-0.999, 16, 0, 0}, // truncated to 0: a note, not a rest
        {-1.0, 16, -1, 0},
        {"1e300", 32, 127, 127},
        {"-inf", 16, -1, 0},
        {"nan", 16, 0, 0},
        {"4294967356", 32, 127, 127},
        {"60.9", 32, 60, 60},
        {"abc", 16, 0, 0},
        {true, 16, 1, 1},
        {false, 16, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (labelOf (c.value));

        sendPayload ("pattern", payloadOf ({{"length", c.value}}));
        EXPECT_EQ (published()->length, c.length);

        juce::Array<juce::var> steps;
        // The accent is always requested, so the check below can tell a real note, which keeps it,
        // from a rest, which must lose it.
        steps.add (payloadOf ({{"note", c.value}, {"accent", true}}));
        sendPayload ("pattern", payloadOf ({{"length", 16}, {"steps", steps}}));
        EXPECT_EQ (published()->steps[0].note, c.stepNote);
        EXPECT_EQ (published()->steps[0].accent, c.stepNote >= 0);

        sendPayload ("note", payloadOf ({{"note", c.value}, {"on", true}}));
        MidiCapture capture (processor);
        capture.run (256, 256);
        ASSERT_EQ (capture.events.size(), 1u);
        EXPECT_EQ (capture.events[0].data1, c.playedNote);
    }
}

TEST_F (PageEvents, FloatsAtTheEdgesOfEveryRange)
{
    // One value is tried as velocity, gate, played velocity and three parameters. 0.0999 lies
    // above the velocity minimum of 0.01 and passes unchanged, giving byte 13 (12.69 rounded), but
    // is raised to the gate minimum of 0.1. The sample parameter snaps to whole numbers, so
    // 18.4999 gives 18 and 18.5001 gives 19. The strings "nan" and "abc" differ: the first falls
    // back to the key's default, the second reads as 0 and is then clamped.
    const struct
    {
        juce::var value;
        float stepVelocity, stepGate;
        int playedVelocityByte;
        float cutoff, sample, distortion;
    } cases[] = {
        {0, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {-0.0, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {1.0e300, 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {-1.0e300, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {infinity, 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {-infinity, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {notANumber, 0.8f, 0.78f, 108, 35.0f, 0.0f, 0.0f}, // the keys' defaults
        {twoTo31, 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {twoTo32Plus60, 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {3.0e9, 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {-3.0e9, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {1.0e-300, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {0.00999, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {0.0999, 0.0999f, 0.1f, 13, 35.0f, 0.0f, 0.0f},
        {0.6, 0.6f, 0.6f, 76, 35.0f, 1.0f, 1.0f},
        {1.00001, 1.0f, 1.0f, 127, 35.0f, 1.0f, 1.0f},
        {18.4999, 1.0f, 1.0f, 127, 35.0f, 18.0f, 1.0f},
        {18.5001, 1.0f, 1.0f, 127, 35.0f, 19.0f, 1.0f},
        {15999.5, 1.0f, 1.0f, 127, 15999.5f, 19.0f, 1.0f},
        {"1e300", 1.0f, 1.0f, 127, 16000.0f, 19.0f, 1.0f},
        {"-inf", 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {"nan", 0.8f, 0.78f, 108, 35.0f, 0.0f, 0.0f},
        {"abc", 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
        {true, 1.0f, 1.0f, 127, 35.0f, 1.0f, 1.0f},
        {false, 0.01f, 0.1f, 1, 35.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (labelOf (c.value));

        juce::Array<juce::var> steps;
        steps.add (payloadOf ({{"note", 50}, {"velocity", c.value}, {"gate", c.value}}));
        sendPayload ("pattern", payloadOf ({{"steps", steps}}));
        EXPECT_FLOAT_EQ (published()->steps[0].velocity, c.stepVelocity);
        EXPECT_FLOAT_EQ (published()->steps[0].gate, c.stepGate);

        sendPayload ("note", payloadOf ({{"note", 50}, {"on", true}, {"velocity", c.value}}));
        MidiCapture capture (processor);
        capture.run (256, 256);
        ASSERT_EQ (capture.events.size(), 1u);
        EXPECT_EQ (capture.events[0].data2, c.playedVelocityByte);

        // The parameters clamp to their own ranges, so 1e300 ends at 16000, 19 and 1. NaN reads as
        // 0 here, since a missing parameter value has no other default, and cutoff then lands on
        // 35.
        for (const auto& [id, expected] :
             {std::pair{"cutoff", c.cutoff}, std::pair{"sample", c.sample}, std::pair{"distortion", c.distortion}})
        {
            sendPayload ("parameter", payloadOf ({{"id", id}, {"value", c.value}}));
            EXPECT_NEAR (plainValue (processor, id), expected, 1.0e-3f) << id;
        }
        // The notifications are not examined in this test; they are discarded so that they do not
        // pile up from row to row.
        host.take();
    }
}
