/*
 * Saves and restores the processor's state and checks which values come back, what a damaged or
 * foreign blob does and where numbers outside their range end up. A state is an XML tree in JUCE's
 * binary wrapper: the pattern sits in attributes of the root, the parameters in PARAM children.
 * The helpers build such blobs from text or raw bytes and read saved ones back as text, so that
 * whole states can be compared. A restored pattern gets the receiving processor's own next
 * revision, not the saved one.
 */
#include "processor/ParameterIds.h"
#include "processor/PluginState.h"
#include "support/Inspectors.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

using zarnix::PatternState;

namespace
{
juce::MemoryBlock stateOf (ZarnixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The text has to be well-formed XML, because the result of parseXML is dereferenced without a
// check. Broken text goes through wrapRawText.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// The values lie inside their ranges, velocity from 0.013 to 0.974 and gate from 0.1 to about
// 0.977, so restoring them changes nothing. Every fifth step is a rest without accent or slide,
// because reading a state clears both on a rest. Step 30 has note 60, an accent and a slide.
PatternState variedPattern()
{
    PatternState pattern;
    pattern.length = 32;
    for (int i = 0; i < 32; ++i)
        pattern.steps[(size_t) i] = {i % 5 == 4 ? -1 : 30 + i, 0.013f + 0.031f * (float) i, 0.1f + 0.0283f * (float) i,
                                     i % 5 != 4 && i % 2 == 0, i % 5 != 4 && i % 3 == 0};
    return pattern;
}

// The framework's wrapper (its magic number, then the text's length) around text that may not be XML.
juce::MemoryBlock wrapRawText (const juce::MemoryBlock& validState, const char* text)
{
    // These four bytes come from a state that was really saved, so the magic number need not be
    // known here.
    juce::MemoryBlock block (validState.getData(), 4);
    // The count includes the terminating zero, which is copied along with the text.
    const auto length = (juce::uint32) std::strlen (text) + 1;
    block.append (&length, 4);
    block.append (text, length);
    return block;
}

// The state a processor saves, as text, so that "nothing changed" compares everything a host would keep.
juce::String fingerprint (ZarnixAudioProcessor& processor)
{
    const auto block = stateOf (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml == nullptr ? juce::String() : xml->toString();
}
} // namespace

TEST (State, RoundTripIntoANewProcessor)
{
    ZarnixAudioProcessor original;
    setPlainValue (original, "sample", 13);
    setPlainValue (original, "octave", 2);
    setPlainValue (original, "cutoff", 812.25f);
    setPlainValue (original, "resonance", 0.33f);
    setPlainValue (original, "decay", 1500.0f);
    setPlainValue (original, "output", -17.5f);
    setPlainValue (original, "reverb", 0.0f);
    setPlainValue (original, "patternStyle", 5.0f);
    setPlainValue (original, "patternLength", 1.0f);
    original.setPattern (variedPattern());
    original.setPattern (variedPattern()); // revision 2, which the copy must not adopt

    ZarnixAudioProcessor copy;
    const auto saved = stateOf (original);
    // The copy is new, so its first pattern change gives revision 1, whatever number was saved.
    copy.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto* id : ParameterIds::all)
        EXPECT_NEAR (plainValue (copy, id), plainValue (original, id),
                     1.0e-5f * std::max (1.0f, std::abs (plainValue (original, id))))
            << id; // the framework re-derives a restored value from its normalised form

    const auto restored = copy.getPatternSnapshot();
    const auto expected = original.getPatternSnapshot();
    EXPECT_EQ (restored.revision, 1);
    EXPECT_EQ (restored.length, 32);
    // Step values must come back bit for bit, unlike the parameters above, which get a small
    // tolerance.
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ (restored.steps[i].note, expected.steps[i].note) << i;
        EXPECT_EQ (restored.steps[i].velocity, expected.steps[i].velocity) << i;
        EXPECT_EQ (restored.steps[i].gate, expected.steps[i].gate) << i;
        EXPECT_EQ (restored.steps[i].accent, expected.steps[i].accent) << i;
        EXPECT_EQ (restored.steps[i].slide, expected.steps[i].slide) << i;
    }
}

TEST (State, StoresTheTreeTypeAndAll162PatternPropertiesInOrder)
{
    ZarnixAudioProcessor processor;
    // Nothing has been set, so this is the state of a fresh processor, whose first step is a rest.
    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZARNIX_STATE");
    EXPECT_EQ (xml->getNumChildElements(), 15);
    for (auto* param : xml->getChildIterator())
        EXPECT_EQ (param->getTagName(), "PARAM");

    juce::StringArray expectedNames{"savedPatternLength", "savedPatternRevision"};
    // Two attributes for the pattern and five for each of 32 steps make 2 + 32 * 5 = 162. Their
    // order is part of the check.
    for (int i = 0; i < 32; ++i)
        for (const auto* suffix : {"Note", "Velocity", "Gate", "Accent", "Slide"})
            expectedNames.add (stepPropertyName (i, suffix));
    ASSERT_EQ (xml->getNumAttributes(), 162);
    for (int i = 0; i < 162; ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedNames[i]);
    // The list is built with stepPropertyName, so literal names are needed to pin the spelling.
    // Index 7 is 2 + 5, the first property of step 1, and 161 is 2 + 31 * 5 + 4, the last of step
    // 31.
    EXPECT_EQ (expectedNames[7], "patternStep1Note");
    EXPECT_EQ (expectedNames[161], "patternStep31Slide");
    EXPECT_EQ (xml->getStringAttribute ("patternStep0Accent"), "0");
    EXPECT_EQ (xml->getIntAttribute ("patternStep0Note"), -1);
}

TEST (State, SixteenStepStateKeepsAllThirtyTwoSteps)
{
    ZarnixAudioProcessor original;
    // The pattern asks for 32 steps, but patternLength is still at its default, which means 16,
    // and the parameter decides the saved length.
    original.setPattern (variedPattern());
    const auto saved = stateOf (original);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (xml->getIntAttribute ("savedPatternLength"), 16);
    // Step 30 lies beyond the 16 steps that play and is saved all the same.
    EXPECT_EQ (xml->getIntAttribute ("patternStep30Note"), 60);

    ZarnixAudioProcessor copy;
    copy.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (copy.getPatternSnapshot().length, 16);
    // Lengthening the pattern afterwards must bring back the later steps, which would be lost if
    // only the playing ones were saved.
    setPlainValue (copy, "patternLength", 1.0f);
    EXPECT_EQ (copy.getPatternSnapshot().length, 32);
    EXPECT_EQ (copy.getPatternSnapshot().steps[30].note, 60);
}

TEST (State, MissingAndOutOfRangeValues)
{
    ZarnixAudioProcessor processor;
    processor.setPattern (variedPattern());
    // Step 0 has values beyond their limits, step 1 a note below -1 with both flags set, step 2
    // only some of its properties, and the other steps are absent.
    const auto blob = wrap (R"(<ZARNIX_STATE savedPatternLength="16" savedPatternRevision="77"
            patternStep0Note="200" patternStep0Velocity="0" patternStep0Gate="5"
            patternStep1Note="-4" patternStep1Accent="1" patternStep1Slide="1"
            patternStep2Note="52" patternStep2Accent="1">
        <PARAM id="cutoff" value="500"/><PARAM id="patternLength" value="1"/>
        </ZARNIX_STATE>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (plainValue (processor, "cutoff"), 500.0f, 0.001f);
    const auto pattern = processor.getPatternSnapshot();
    // setPattern made revision 1 and the restore makes 2. The 77 in the blob is ignored.
    EXPECT_EQ (pattern.revision, 2);
    EXPECT_EQ (pattern.length, 32); // the parameter decides, not savedPatternLength
    EXPECT_EQ (pattern.steps[0].note, 127);
    EXPECT_FLOAT_EQ (pattern.steps[0].velocity, 0.01f);
    EXPECT_FLOAT_EQ (pattern.steps[0].gate, 1.0f);
    // -4 becomes the rest value -1, and a rest loses its accent and slide.
    EXPECT_EQ (pattern.steps[1].note, -1);
    EXPECT_FALSE (pattern.steps[1].accent || pattern.steps[1].slide);
    EXPECT_EQ (pattern.steps[2].note, 52);
    EXPECT_TRUE (pattern.steps[2].accent);
    // Absent steps take the defaults, velocity 0.8 and gate 0.78, and keep nothing of the varied
    // pattern set before.
    for (size_t i = 3; i < 32; ++i)
    {
        EXPECT_EQ (pattern.steps[i].note, -1);
        EXPECT_EQ (pattern.steps[i].velocity, 0.8f);
        EXPECT_EQ (pattern.steps[i].gate, 0.78f);
    }
}

TEST (State, TreeWithoutPatternRestoresParametersAndRests)
{
    ZarnixAudioProcessor processor;
    processor.setPattern (variedPattern());
    // The root has no pattern attributes at all. That still counts as a pattern, one made of
    // rests, and replaces the old one under a new revision.
    const auto blob = wrap (R"(<ZARNIX_STATE><PARAM id="drive" value="21"/></ZARNIX_STATE>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (plainValue (processor, "drive"), 21.0f);
    const auto pattern = processor.getPatternSnapshot();
    EXPECT_EQ (pattern.revision, 2);
    for (const auto& step : pattern.steps)
        EXPECT_EQ (step.note, -1);
}

TEST (State, MalformedBlobsChangeNothing)
{
    // Its pattern is all rests, while the processor under test holds the varied one, so a damaged
    // copy that was applied after all would change the fingerprint.
    const auto good = []
    {
        ZarnixAudioProcessor source;
        setPlainValue (source, "cutoff", 100.0f);
        return stateOf (source);
    }();
    // Overwrites single bytes of the valid state and then cuts it to size. A negative size keeps
    // the full length.
    const auto withBytes = [&] (std::initializer_list<std::pair<int, juce::uint8>> edits, int size = -1)
    {
        juce::MemoryBlock block (good);
        for (const auto& [index, value] : edits)
            block[(size_t) index] = (char) value;
        if (size >= 0)
            block.setSize ((size_t) size);
        return block;
    };

    // Bytes 0 to 3 hold the magic number and bytes 4 to 7 the text's length, lowest byte first, so
    // 0x80 in byte 7 sets the sign bit. A blob of eight bytes is this header with no text behind
    // it.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] = {
        {"empty", {}},
        {"eight bytes", withBytes ({}, 8)},
        {"wrong magic", withBytes ({{0, 0x00}})},
        {"zero length", withBytes ({{4, 0}, {5, 0}, {6, 0}, {7, 0}})},
        {"negative length", withBytes ({{7, 0x80}})},
        {"not xml", wrapRawText (good, "this is not < xml")},
        {"other root type", wrap (R"(<OTHER_STATE><PARAM id="cutoff" value="900"/></OTHER_STATE>)")},
        {"root type in other case", wrap (R"(<zarnix_state><PARAM id="cutoff" value="900"/></zarnix_state>)")},
    };

    for (const auto& c : cases)
    {
        // Each blob meets a new processor, so the effect of one cannot hide that of the next.
        ZarnixAudioProcessor processor;
        processor.setPattern (variedPattern());
        const auto before = fingerprint (processor);
        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (fingerprint (processor), before) << c.what;
        EXPECT_EQ (processor.getPatternSnapshot().revision, 1) << c.what;
    }
}

TEST (State, SurvivesRandomAndMutatedBlobs)
{
    ZarnixAudioProcessor source;
    source.setPattern (variedPattern());
    const auto good = stateOf (source);
    // The fixed seed gives the same blobs in each run, so a failing round can be repeated.
    juce::Random random (20261221);

    // One processor lives through all rounds, so each blob meets whatever the last accepted one
    // left behind.
    ZarnixAudioProcessor processor;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob;
        // The rounds rotate through three kinds: up to 63 random bytes, a valid state with one to
        // six bytes overwritten, and such a state also cut to a random length, possibly to
        // nothing.
        if (round % 3 == 0)
        {
            blob.setSize ((size_t) random.nextInt (64));
            random.fillBitsRandomly (blob.getData(), blob.getSize());
        }
        else
        {
            blob = good;
            for (int flips = 1 + random.nextInt (6); --flips >= 0;)
                blob[(size_t) random.nextInt ((int) blob.getSize())] = (char) random.nextInt (256);
            if (round % 3 == 2)
                blob.setSize ((size_t) random.nextInt ((int) blob.getSize() + 1));
        }

        const auto before = fingerprint (processor);
        const auto revisionBefore = processor.getPatternSnapshot().revision;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // JUCE's own parser decides whether the blob is still a state. A changed byte can leave
        // valid XML behind, and then a new pattern is allowed.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        const bool accepted = xml != nullptr && xml->hasTagName ("ZARNIX_STATE");
        if (!accepted)
        {
            ASSERT_EQ (fingerprint (processor), before) << "round " << round;
            ASSERT_EQ (processor.getPatternSnapshot().revision, revisionBefore);
        }

        // The ranges must hold after accepted blobs too, since a changed digit can turn a stored
        // value into one far outside them.
        for (const auto& step : processor.getPatternSnapshot().steps)
        {
            ASSERT_TRUE (step.note >= -1 && step.note <= 127);
            ASSERT_TRUE (step.velocity >= 0.01f && step.velocity <= 1.0f);
            ASSERT_TRUE (step.gate >= 0.1f && step.gate <= 1.0f);
        }
    }
}

namespace
{
/** Writes a value to every parameter as a host might have left it: unquantised, off the grid, anywhere. */
void scramble (ZarnixAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

/** The value a parameter holds for a plain value, as a stored state gives it: limited, then snapped. */
float heldValue (ZarnixAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (plain));
}

// Starts from the normalised default and uses the same conversion as heldValue, so the result can
// be compared exactly.
float defaultValue (ZarnixAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

/** Every attribute of a saved state but the revision stamp, and every PARAM value, as text. */
juce::String savedValues (ZarnixAudioProcessor& processor)
{
    const auto block = stateOf (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    // Each restore raises the revision, so two states with equal content could differ in this
    // attribute alone.
    xml->removeAttribute ("savedPatternRevision");
    return xml->toString();
}
} // namespace

TEST (State, StoredValuesAreLimitedSnappedAndReadBackExactlyWhateverTheHostWroteBefore)
{
    // Text that is no number, empty or NaN gives the default. Anything else is limited to the
    // range and then snapped: 19.6 for sample is cut to 19, 2.6 snaps to 3, and 0.5 for distortion
    // becomes 1. Huge exponents act like infinity, so cutoff ends at 16000 or 35, and 1e-99999
    // counts as 0, which is raised to 35.
    const struct
    {
        const char* id;
        const char* text;
        std::optional<float> plain; // the value the state stands for; none for the default
    } cases[] = {
        {"cutoff", "84.75328", 84.75328f},
        {"cutoff", "nan", std::nullopt},
        {"cutoff", "abc", std::nullopt},
        {"cutoff", "", std::nullopt},
        {"cutoff", "1e99999999999", 16000.0f},
        {"cutoff", "-1e99999999999", 35.0f},
        {"cutoff", "inf", 16000.0f},
        {"cutoff", "-inf", 35.0f},
        {"cutoff", "1e-99999", 35.0f},
        {"cutoff", "1e39", 16000.0f},
        {"output", "7", 6.0f},
        {"output", "-30", -24.0f},
        {"resonance", "-0.5", 0.0f},
        {"resonance", "NaN", std::nullopt},
        {"decay", "123.456789", 123.456789f},
        {"reverb", "1e39", 1.0f},
        {"reverb", "0.7", 1.0f},
        {"reverb", "0.3", 0.0f},
        {"reverb", "nan", std::nullopt},
        {"distortion", "0.5", 1.0f},
        {"delay", "-1e99999999999", 0.0f},
        {"sample", "19.6", 19.0f},
        {"sample", "2.6", 3.0f},
        {"sample", "99999999999", 19.0f},
        {"octave", "-1", 0.0f},
        {"patternStyle", "1e99999999999", 5.0f},
        {"patternLength", "0.6", 1.0f},
    };

    ZarnixAudioProcessor processor;
    juce::Random random (77);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=\"" + c.text + "\"");
        // Random values go in first, so that a parameter the restore fails to touch stands out.
        scramble (processor, random);
        const auto blob =
            wrap (juce::String ("<ZARNIX_STATE><PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/></ZARNIX_STATE>");
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // The blob names one parameter. The others must return to their defaults and not keep the
        // scrambled values.
        for (const auto* id : ParameterIds::all)
        {
            const bool stored = juce::String (id) == c.id;
            const float expected = stored && c.plain.has_value() ? heldValue (processor, id, *c.plain)
                                                                 : defaultValue (processor, id); // missing: default
            auto* parameter = processor.apvts.getParameter (id);
            EXPECT_EQ (plainValue (processor, id), expected) << id;
            // The normalised value has to match as well, since that is what a host reads through
            // getValue.
            EXPECT_EQ (parameter->getValue(), parameter->convertTo0to1 (expected)) << id;
        }
        // heldValue relies on the parameter's own conversion, so the result is also compared with
        // the literal number from the table.
        if (c.plain.has_value())
            EXPECT_NEAR (plainValue (processor, c.id), *c.plain, 1.0e-6f * std::max (1.0f, std::abs (*c.plain)));

        // What is saved now is what was restored, to the last bit.
        const auto saved = stateOf (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        // The saved text is read as a double and narrowed to float before the exact comparison,
        // because the parameter itself holds a float.
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            EXPECT_EQ ((float) param->getDoubleAttribute ("value"),
                       plainValue (processor, param->getStringAttribute ("id").toRawUTF8()))
                << param->getStringAttribute ("id");
    }
}

TEST (State, AValueAHostReadsBeforeSavingIsWhatItReadsAfterRestoring)
{
    // As a validator does it: the host writes anything, reads, saves, scrambles everything and restores.
    ZarnixAudioProcessor processor;
    juce::Random random (4242);
    for (int round = 0; round < 50; ++round)
    {
        scramble (processor, random);
        // The values are read back after writing, because a parameter may hold something other
        // than the raw number it was given.
        std::vector<float> read;
        for (auto* parameter : processor.getParameters())
            read.push_back (parameter->getValue());
        const auto saved = stateOf (processor);

        // Without new random values, a restore that did nothing would pass.
        scramble (processor, random);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), read[(size_t) i])
                << ParameterIds::all[i] << " in round " << round;
    }
}

TEST (State, LoadingAndSavingAgainKeepsEveryValue)
{
    juce::Random random (1812);
    ZarnixAudioProcessor first, second;
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        // Values anywhere in and around each range, with more digits than a float holds.
        juce::String text ("<ZARNIX_STATE");
        // Notes run from -5 to 134 and velocities from 0 to 1.2, so some lie outside -1..127 and
        // 0.01..1. Gates and flags are left out and take their defaults.
        for (int i = 0; i < 32; ++i)
            text << " patternStep" << i << "Note=\"" << (random.nextInt (140) - 5) << "\" patternStep" << i
                 << "Velocity=\"" << juce::String (random.nextDouble() * 1.2, 12) << "\"";
        text << ">";
        for (const auto* id : ParameterIds::all)
        {
            const auto range = first.apvts.getParameter (id)->getNormalisableRange();
            const double span = range.end - range.start;
            // The value lies between a tenth of the span below the range and a tenth above it. For
            // a range of 0 to 1 that is -0.1 to 1.1.
            const double value = range.start - 0.1 * span + 1.2 * span * random.nextDouble();
            text << "<PARAM id=\"" << id << "\" value=\"" << juce::String (value, 12) << "\"/>";
        }
        text << "</ZARNIX_STATE>";

        const auto original = wrap (text);
        first.setStateInformation (original.getData(), (int) original.getSize());
        // Limiting and snapping happen on this first load. The second processor then loads what
        // the first one saved and must save the same again, so a saved state has nothing left to
        // correct.
        const auto once = stateOf (first);
        scramble (second, random);
        second.setStateInformation (once.getData(), (int) once.getSize());
        EXPECT_EQ (savedValues (second), savedValues (first));
    }

    // The same state, loaded and saved ten times in one instance, never drifts.
    ZarnixAudioProcessor drifting;
    auto state = wrap (R"(<ZARNIX_STATE><PARAM id="cutoff" value="84.75328"/><PARAM id="glide" value="3.3"/>
                          <PARAM id="decay" value="1799.99"/></ZARNIX_STATE>)");
    drifting.setStateInformation (state.getData(), (int) state.getSize());
    // The reference is taken after the first load and not from the text, because that load may
    // round the values.
    const auto firstSave = savedValues (drifting);
    for (int i = 0; i < 10; ++i)
    {
        state = stateOf (drifting);
        drifting.setStateInformation (state.getData(), (int) state.getSize());
    }
    EXPECT_EQ (savedValues (drifting), firstSave);
}

TEST (State, PatternTextBeyondAnyNumberIsReadAsItsLimit)
{
    ZarnixAudioProcessor processor;
    // Step 0 goes past the upper limits and step 2 past the lower ones, step 1 is a rest with
    // flags, and steps 3 and 4 hold text that is only partly a plain number.
    const auto blob = wrap (R"(<ZARNIX_STATE savedPatternLength="99999999999"
            patternStep0Note="99999999999" patternStep0Velocity="1e99999999999" patternStep0Gate="1e39"
            patternStep1Note="-99999999999" patternStep1Accent="99999999999999999999" patternStep1Slide="yes"
            patternStep2Note="-2147483648" patternStep2Velocity="-1e99999999999" patternStep2Gate="1e-99999"
            patternStep3Note="60" patternStep3Velocity="nan" patternStep3Gate="-inf" patternStep3Accent="true"
            patternStep4Note="61.9" patternStep4Velocity=" 0.5abc" patternStep4Gate="" patternStep4Slide="1e5">
        <PARAM id="patternLength" value="1"/></ZARNIX_STATE>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    const auto pattern = processor.getPatternSnapshot();
    EXPECT_EQ (pattern.revision, 1);
    EXPECT_EQ (pattern.steps[0].note, 127);
    EXPECT_EQ (pattern.steps[0].velocity, 1.0f);
    EXPECT_EQ (pattern.steps[0].gate, 1.0f);
    EXPECT_EQ (pattern.steps[1].note, -1);
    // The flags belong to a rest, so they are cleared whatever their text says.
    EXPECT_FALSE (pattern.steps[1].accent || pattern.steps[1].slide);
    EXPECT_EQ (pattern.steps[2].note, -1);
    EXPECT_EQ (pattern.steps[2].velocity, 0.01f);
    EXPECT_EQ (pattern.steps[2].gate, 0.1f);
    EXPECT_EQ (pattern.steps[3].note, 60);
    // NaN goes to the lower limit here, where a parameter would take its default.
    EXPECT_EQ (pattern.steps[3].velocity, 0.01f);
    EXPECT_EQ (pattern.steps[3].gate, 0.1f);
    EXPECT_TRUE (pattern.steps[3].accent);
    EXPECT_EQ (pattern.steps[4].note, 61);       // read as the framework reads an int: up to the point
    EXPECT_EQ (pattern.steps[4].velocity, 0.5f); // and a number: its leading part
    // A missing gate would give 0.78. This one is present, so its 0 is raised to the lower limit.
    EXPECT_EQ (pattern.steps[4].gate, 0.1f);     // an empty text reads as 0
    EXPECT_TRUE (pattern.steps[4].slide);
}
