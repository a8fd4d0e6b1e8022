/*
 * Checks the pattern data and how the processor publishes it. The first tests call the free
 * functions that limit a length or a step; the others publish through setPattern and read back
 * with getPatternSnapshot. A publication takes its steps from the caller, its revision from the
 * processor and its visible length from the "patternLength" parameter.
 */
#include "support/Inspectors.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <limits>

using zarnix::PatternState;
using zarnix::PatternStep;

namespace
{

// The default velocity and gate are those of an untouched step, so a test names only what it
// changes.
PatternStep makeStep (int note, float velocity = 0.8f, float gate = 0.78f, bool accent = false, bool slide = false)
{
    return {note, velocity, gate, accent, slide};
}
} // namespace

TEST (Pattern, DefaultIsSixteenRests)
{
    const PatternState pattern;
    EXPECT_EQ (pattern.length, 16);
    EXPECT_EQ (pattern.revision, 0);
    for (const auto& step : pattern.steps)
    {
        EXPECT_EQ (step.note, -1);
        EXPECT_FLOAT_EQ (step.velocity, 0.8f);
        EXPECT_FLOAT_EQ (step.gate, 0.78f);
        EXPECT_FALSE (step.accent || step.slide);
    }
}

// Only two lengths exist: anything up to 16, negative values included, becomes 16, and anything
// above becomes 32, so 17 already gives 32.
TEST (Pattern, LengthNormalisation)
{
    const struct
    {
        int given, expected;
    } cases[] = {{std::numeric_limits<int>::min(), 16}, {-5, 16}, {0, 16}, {16, 16}, {17, 32}, {32, 32}, {100, 32}};
    for (const auto& c : cases)
        EXPECT_EQ (zarnix::normalisePatternLength (c.given), c.expected) << c.given;
}

// A negative note becomes the rest value -1 and loses accent and slide; a note above 127 becomes
// 127 and keeps them. Velocity is held to 0.01 to 1 and gate to 0.1 to 1, with NaN going to the
// lower limit.
TEST (Pattern, StepSanitising)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        PatternStep given, expected;
    } cases[] = {
        {makeStep (-1, 0.5f, 0.5f, true, true), makeStep (-1, 0.5f, 0.5f)},
        {makeStep (-100, 0.5f, 0.5f, true, false), makeStep (-1, 0.5f, 0.5f)},
        {makeStep (0, 0.5f, 0.5f, true, true), makeStep (0, 0.5f, 0.5f, true, true)},
        {makeStep (127), makeStep (127)},
        {makeStep (128), makeStep (127)},
        {makeStep (1000, 0.5f, 0.5f, false, true), makeStep (127, 0.5f, 0.5f, false, true)},
        {makeStep (60, 0.0f, 0.0f), makeStep (60, 0.01f, 0.1f)},
        {makeStep (60, 1.5f, 2.0f), makeStep (60, 1.0f, 1.0f)},
        {makeStep (-1, -3.0f, 7.0f), makeStep (-1, 0.01f, 1.0f)}, // rests are limited too
        {makeStep (60, nan, nan), makeStep (60, 0.01f, 0.1f)},
    };

    for (const auto& c : cases)
    {
        const auto result = zarnix::sanitiseStep (c.given);
        SCOPED_TRACE (c.given.note);
        EXPECT_EQ (result.note, c.expected.note);
        EXPECT_FLOAT_EQ (result.velocity, c.expected.velocity);
        EXPECT_FLOAT_EQ (result.gate, c.expected.gate);
        EXPECT_EQ (result.accent, c.expected.accent);
        EXPECT_EQ (result.slide, c.expected.slide);
    }
}

TEST (Pattern, ConstructionPublishesTheDefault)
{
    ZarnixAudioProcessor processor;
    const auto snapshot = processor.getPatternSnapshot();
    EXPECT_EQ (snapshot.length, 16);
    EXPECT_EQ (snapshot.revision, 0);
    for (const auto& step : snapshot.steps)
        EXPECT_EQ (step.note, -1);
    EXPECT_EQ (ProcessorInspector::currentStep (processor).load(), -1);

    // Choice index 1 stands for 32 steps, and the snapshot shows it without a new publication.
    setPlainValue (processor, "patternLength", 1);
    EXPECT_EQ (processor.getPatternSnapshot().length, 32);
}

// Publishing an identical pattern still advances the revision, so the number counts publications,
// not changes of content. The caller's own copy keeps its 99.
TEST (Pattern, EveryPublicationTakesTheNextRevision)
{
    ZarnixAudioProcessor processor;
    PatternState pattern;
    pattern.revision = 99; // the caller's revision is ignored
    processor.setPattern (pattern);
    EXPECT_EQ (processor.getPatternSnapshot().revision, 1);
    processor.setPattern (pattern);
    EXPECT_EQ (processor.getPatternSnapshot().revision, 2);
    EXPECT_EQ (pattern.revision, 99);
}

TEST (Pattern, PublishedPatternIsSanitisedAndKeepsAllSteps)
{
    ZarnixAudioProcessor processor;
    PatternState pattern;
    // Steps 20 and 31 lie beyond this length, yet they must be limited and stored like the others,
    // so that a later switch to 32 finds them.
    pattern.length = 16;
    pattern.steps[0] = makeStep (200, 0.0f, 5.0f, true, false);
    pattern.steps[20] = makeStep (-7, 0.3f, 0.4f, true, true);
    pattern.steps[31] = makeStep (45, 0.6f, 0.5f, false, true);
    processor.setPattern (pattern);

    setPlainValue (processor, "patternLength", 1);
    const auto snapshot = processor.getPatternSnapshot();
    EXPECT_EQ (snapshot.steps[0].note, 127);
    EXPECT_FLOAT_EQ (snapshot.steps[0].velocity, 0.01f);
    EXPECT_FLOAT_EQ (snapshot.steps[0].gate, 1.0f);
    EXPECT_TRUE (snapshot.steps[0].accent);
    EXPECT_EQ (snapshot.steps[20].note, -1);
    EXPECT_FALSE (snapshot.steps[20].accent || snapshot.steps[20].slide);
    EXPECT_EQ (snapshot.steps[31].note, 45);
    EXPECT_TRUE (snapshot.steps[31].slide);
}

// The pattern asks for 32, but the parameter still holds its default, so the snapshot reports 16.
// Step 17 is kept all the same, and lengthening through the parameter leaves the revision at 1.
TEST (Pattern, SnapshotLengthFollowsTheParameterWithoutANewRevision)
{
    ZarnixAudioProcessor processor;
    PatternState pattern;
    pattern.length = 32;
    pattern.steps[17] = makeStep (50);
    processor.setPattern (pattern);

    auto snapshot = processor.getPatternSnapshot();
    EXPECT_EQ (snapshot.length, 16);
    EXPECT_EQ (snapshot.steps[17].note, 50);

    setPlainValue (processor, "patternLength", 1);
    snapshot = processor.getPatternSnapshot();
    EXPECT_EQ (snapshot.length, 32);
    EXPECT_EQ (snapshot.revision, 1);
    EXPECT_EQ (snapshot.steps[17].note, 50);
}
