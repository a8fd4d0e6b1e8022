/*
 * Checks what setParameters does with new settings: how it limits them, which derived values it
 * recomputes, and how it treats a note that is already sounding. Settings go in through the public
 * call and the results are read through the inspector. The note tests depend on order, since a
 * sample change releases the voice and forgets the held keys, while an octave change alone keeps
 * the note and moves its target rate. The last two tests cover the shaper table, first the shape
 * of its curves and then the conditions under which it is rebuilt.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using I = SynthEngineInspector;

namespace
{
// NaN compares false with both limits, so a plain clamp made of two comparisons would let it
// through.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The input that table entry i stands for: entry 0 is -1, entry 4095 is 1 and entry 100 about
// -0.9512. The size is even, so no entry is exactly zero; 2047 and 2048 lie about 0.00024 either
// side of it.
float entryFor (int i) { return (float) (2.0 * i / 4095.0 - 1.0); }

// Returns -1 when no entry reaches 1. The result marks the start of clipping only for a table that
// does not fall again, which the curve test checks separately.
int firstFullScaleEntry (const std::array<float, SynthEngine::shaperTableSize>& table)
{
    for (int i = 0; i < (int) table.size(); ++i)
        if (table[(size_t) i] >= 1.0f)
            return i;
    return -1;
}
} // namespace

TEST (EngineSetParameters, ClampsEveryField)
{
    struct Case
    {
        const char* what;
        std::function<void (EngineSettings&)> change;
        std::function<double (const EngineSettings&)> read;
        double expected;
    };
    // Each numeric field is pushed past both ends of its range, and cutoff 1234.5 shows that a
    // value inside is left alone. The expected numbers are exact as floats, so they can be
    // compared without a tolerance.
    const Case cases[] = {
        {"sample 25", [] (auto& s) { s.sampleIndex = 25; }, [] (auto& s) { return s.sampleIndex; }, 19},
        {"sample -3", [] (auto& s) { s.sampleIndex = -3; }, [] (auto& s) { return s.sampleIndex; }, 0},
        {"octave 4", [] (auto& s) { s.octave = 4; }, [] (auto& s) { return s.octave; }, 1},
        {"octave -2", [] (auto& s) { s.octave = -2; }, [] (auto& s) { return s.octave; }, -1},
        {"cutoff 20", [] (auto& s) { s.cutoff = 20.0f; }, [] (auto& s) { return s.cutoff; }, 35},
        {"cutoff 20000", [] (auto& s) { s.cutoff = 20000.0f; }, [] (auto& s) { return s.cutoff; }, 16000},
        {"cutoff 1234.5", [] (auto& s) { s.cutoff = 1234.5f; }, [] (auto& s) { return s.cutoff; }, 1234.5},
        {"resonance -0.1", [] (auto& s) { s.resonance = -0.1f; }, [] (auto& s) { return s.resonance; }, 0},
        {"resonance 1.5", [] (auto& s) { s.resonance = 1.5f; }, [] (auto& s) { return s.resonance; }, 1},
        {"envelope 2", [] (auto& s) { s.envelope = 2.0f; }, [] (auto& s) { return s.envelope; }, 1},
        {"envelope -1", [] (auto& s) { s.envelope = -1.0f; }, [] (auto& s) { return s.envelope; }, 0},
        {"decay 10", [] (auto& s) { s.decay = 10.0f; }, [] (auto& s) { return s.decay; }, 40},
        {"decay 5000", [] (auto& s) { s.decay = 5000.0f; }, [] (auto& s) { return s.decay; }, 1800},
        {"accent -1", [] (auto& s) { s.accent = -1.0f; }, [] (auto& s) { return s.accent; }, 0},
        {"accent 3", [] (auto& s) { s.accent = 3.0f; }, [] (auto& s) { return s.accent; }, 1},
        {"glide -5", [] (auto& s) { s.glide = -5.0f; }, [] (auto& s) { return s.glide; }, 0},
        {"glide 900", [] (auto& s) { s.glide = 900.0f; }, [] (auto& s) { return s.glide; }, 500},
        {"drive 31", [] (auto& s) { s.drive = 31.0f; }, [] (auto& s) { return s.drive; }, 30},
        {"drive -1", [] (auto& s) { s.drive = -1.0f; }, [] (auto& s) { return s.drive; }, 0},
        {"output -40", [] (auto& s) { s.output = -40.0f; }, [] (auto& s) { return s.output; }, -24},
        {"output 10", [] (auto& s) { s.output = 10.0f; }, [] (auto& s) { return s.output; }, 6},
        // A value that is not a number takes the lower limit rather than reaching the filters.
        {"cutoff NaN", [] (auto& s) { s.cutoff = notANumber; }, [] (auto& s) { return s.cutoff; }, 35},
        {"output NaN", [] (auto& s) { s.output = notANumber; }, [] (auto& s) { return s.output; }, -24},
        {"drive NaN", [] (auto& s) { s.drive = notANumber; }, [] (auto& s) { return s.drive; }, 0},
        {"resonance NaN", [] (auto& s) { s.resonance = notANumber; }, [] (auto& s) { return s.resonance; }, 0},
        {"drive +inf", [] (auto& s) { s.drive = inf; }, [] (auto& s) { return s.drive; }, 30},
        {"decay -inf", [] (auto& s) { s.decay = -inf; }, [] (auto& s) { return s.decay; }, 40},
    };

    for (const auto& c : cases)
    {
        // A fresh engine and default settings for each case keep the one changed field from being
        // affected by an earlier case.
        SynthEngine engine;
        EngineSettings s;
        c.change (s);
        engine.setParameters (s);
        EXPECT_EQ (c.read (I::settings (engine)), c.expected) << c.what;
    }
}

// Comparing the whole struct also shows that the other fields, left at their defaults, pass
// through unaltered.
TEST (EngineSetParameters, SwitchesAreTakenAsTheyAre)
{
    SynthEngine engine;
    EngineSettings s;
    s.distortion = false;
    s.delay = false;
    s.reverb = false;
    engine.setParameters (s);
    EXPECT_EQ (I::settings (engine), s);
}

// Here prepare comes before setParameters, so the coefficient has to be recomputed from the new
// glide and the rate already in force.
TEST (EngineSetParameters, GlideCoefficient)
{
    struct Case
    {
        float glide;
        double sampleRate, tau;
    };
    // The time constant is glide / 4600 seconds but at least 1 ms, a floor that applies below 4.6
    // ms of glide. So 2 ms, which would give 0.43 ms, is raised to 1 ms, as is -5 ms after
    // clamping to 0.
    const Case cases[] = {
        {85.0f, 44100.0, 85.0 / 4600.0}, {85.0f, 48000.0, 85.0 / 4600.0}, {500.0f, 44100.0, 500.0 / 4600.0},
        {-5.0f, 44100.0, 0.001},         {0.0f, 48000.0, 0.001},          {2.0f, 44100.0, 0.001},
    };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare (c.sampleRate, 64);
        EngineSettings s;
        s.glide = c.glide;
        engine.setParameters (s);
        EXPECT_NEAR (I::glideCoef (engine), 1.0 - std::exp (-1.0 / (c.tau * c.sampleRate)), 1e-12)
            << c.glide << " ms at " << c.sampleRate;
    }
}

// Two keys are held when the sample changes, so a key that was not forgotten could bring a note
// back when the other is released.
TEST (EngineSetParameters, SampleChangeReleasesAndForgetsHeldKeys)
{
    auto engine = makeEngineWithSamples();
    auto& e = *engine;
    e.noteOn (40, 0.8f);
    e.noteOn (43, 0.8f);
    ASSERT_TRUE (I::mainVoice (e).active);

    EngineSettings s;
    s.sampleIndex = 3;
    e.setParameters (s);

    EXPECT_EQ (I::heldNoteCount (e), 0);
    EXPECT_EQ (I::currentNote (e), -1);
    EXPECT_TRUE (I::mainVoice (e).releasing);
    EXPECT_EQ (I::mainVoice (e).releaseTime, 0.025);
    EXPECT_EQ (I::mainVoice (e).sampleIndex, 7); // the old sample plays out

    // Releasing the keys afterwards changes nothing: the 25 ms release is not restarted as a 55 ms one.
    e.noteOff (43);
    e.noteOff (40);
    EXPECT_EQ (I::mainVoice (e).releaseTime, 0.025);
    // Nothing has been rendered since the release began, so the full 25 ms must still remain.
    EXPECT_EQ (I::mainVoice (e).releaseRemaining, 0.025);
    EXPECT_EQ (I::currentNote (e), -1);

    // The new sample sounds from the next note-on, as a fresh onset.
    e.noteOn (45, 0.8f);
    EXPECT_EQ (I::mainVoice (e).sampleIndex, 3);
    EXPECT_FALSE (I::mainVoice (e).releasing);
    EXPECT_EQ (I::filterEnvTime (e), 0.0);
    // Of the three note-ons only one moved the tail index. The second was legato, while this one
    // arrived with no key held and the old voice still releasing.
    EXPECT_EQ (I::tailWriteIndex (e), 1u);
}

TEST (EngineSetParameters, OctaveChangeRepitchesWithoutANewOnset)
{
    auto engine = makeEngineWithSamples();
    auto& e = *engine;
    e.noteOn (36, 0.8f);
    auto& voice = I::mainVoice (e);
    const double rateBefore = voice.rate;
    // Values a new onset would not leave in place, so a restart of the voice or of the filter
    // envelope would show.
    voice.position = 100.0;
    voice.age = 0.5;
    I::filterEnvTime (e) = 0.3;

    EngineSettings s;
    s.octave = 0;
    e.setParameters (s);

    // At the default octave note 36 plays at rate 0.5, and one octave up the target becomes 1.0.
    // The current rate stays at 0.5 until the voice is rendered.
    EXPECT_DOUBLE_EQ (voice.targetRate, 2.0 * rateBefore);
    EXPECT_EQ (voice.rate, rateBefore);
    EXPECT_EQ (voice.position, 100.0);
    EXPECT_EQ (voice.age, 0.5);
    EXPECT_FALSE (voice.releasing);
    EXPECT_EQ (I::filterEnvTime (e), 0.3);
    EXPECT_EQ (I::tailWriteIndex (e), 0u);
    EXPECT_EQ (I::heldNoteCount (e), 1);

    // It gets there through the glide.
    I::renderVoice (e, voice);
    // One call moves the rate by glideCoef times the distance to the target. That distance equals
    // rateBefore, because the target is twice as high.
    EXPECT_NEAR (voice.rate, rateBefore + rateBefore * I::glideCoef (e), 1e-12);
}

TEST (EngineSetParameters, OctaveChangeWithoutANoteOrWithASampleChange)
{
    auto engine = makeEngineWithSamples();
    auto& e = *engine;
    // With no note playing there is nothing to re-pitch, so the idle voice must keep this target
    // when the octave changes.
    const double idleTarget = I::mainVoice (e).targetRate;

    EngineSettings s;
    s.octave = 1;
    e.setParameters (s);
    EXPECT_EQ (I::mainVoice (e).targetRate, idleTarget);

    e.noteOn (36, 0.8f);
    const double sounding = I::mainVoice (e).targetRate;
    // Dropping from octave 1 to 0 would halve the target rate if the octave change were applied to
    // the sounding note.
    s.octave = 0;
    s.sampleIndex = 2; // the sample change wins: the note is released, not re-pitched
    e.setParameters (s);
    EXPECT_EQ (I::mainVoice (e).targetRate, sounding);
    EXPECT_TRUE (I::mainVoice (e).releasing);
}

TEST (ShaperTable, CurvesForDriveAndSwitch)
{
    struct Case
    {
        float drive;
        bool distortion;
        float firstEntry;
        int firstFullScale;
    };
    // More drive reaches full scale sooner: entry 4013 is an input of about 0.96, 3132 about 0.53
    // and 2347 about 0.15. The negative end stays short of -1, so the curve is not symmetrical.
    // With distortion off the drive has no effect and full scale is reached at the last entry
    // alone.
    const Case cases[] = {
        {8.0f, true, -0.91513f, 3132},
        {0.0f, true, -0.97669f, 4013},
        {30.0f, true, -0.76507f, 2347},
        {8.0f, false, -1.0f, 4095},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "drive " << c.drive << ", distortion " << c.distortion);
        SynthEngine engine;
        EngineSettings s;
        s.drive = c.drive;
        s.distortion = c.distortion;
        engine.setParameters (s);

        const auto& table = I::shaperTable (engine);
        EXPECT_NEAR (table[0], c.firstEntry, 1e-5);
        EXPECT_EQ (firstFullScaleEntry (table), c.firstFullScale);
        EXPECT_LE (table[4095], 1.0f);
        // Silence stays silent: the curve crosses zero between the two middle entries.
        EXPECT_LT (table[2047], 0.0f);
        EXPECT_GT (table[2048], 0.0f);
        // The two middle entries nearly cancel, so a value halfway between them is close to zero
        // and silence gains no noticeable offset.
        EXPECT_NEAR (table[2047], -table[2048], 0.01 * table[2048]);
        // The curve may stay level but must not fall. Together with the last entry being at most
        // 1, this keeps the whole table at or below full scale.
        for (size_t i = 1; i < table.size(); ++i)
            ASSERT_GE (table[i], table[i - 1]) << i;
    }
}

TEST (ShaperTable, RebuiltOnlyWhenDriveOrSwitchChange)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512); // builds the table for drive 8 with distortion on
    // A reference, so a rebuild shows up here and the marks below go into the engine's own table.
    // The mark 42 lies outside any curve's range and cannot come from a rebuild.
    auto& table = I::shaperTable (engine);
    const float builtEntry = table[100];

    // Identical settings, or a change elsewhere: the table (marked by hand) is left as it is.
    table[100] = 42.0f;
    EngineSettings s;
    engine.setParameters (s);
    s.cutoff = 500.0f;
    s.output = -10.0f;
    engine.setParameters (s);
    EXPECT_EQ (table[100], 42.0f);

    // Switching distortion off rebuilds it as the identity.
    s.distortion = false;
    engine.setParameters (s);
    EXPECT_FALSE (I::shaperTableDistortion (engine));
    for (int i = 0; i < SynthEngine::shaperTableSize; ++i)
        ASSERT_EQ (table[(size_t) i], entryFor (i)) << i;

    // A new drive with distortion off still rebuilds it (to the identity again).
    table[100] = 42.0f;
    // The drive is compared even while distortion is off, although the resulting table is the
    // same.
    s.drive = 20.0f;
    engine.setParameters (s);
    EXPECT_EQ (I::shaperTableDrive (engine), 20.0f);
    EXPECT_EQ (table[100], entryFor (100));

    // Applying the same again leaves it.
    table[100] = 42.0f;
    engine.setParameters (s);
    EXPECT_EQ (table[100], 42.0f);

    // Back to drive 8 with distortion: the original curve.
    s.drive = 8.0f;
    s.distortion = true;
    engine.setParameters (s);
    // Exact equality holds because the same drive and switch go through the same calculation.
    EXPECT_EQ (table[100], builtEntry);
}
