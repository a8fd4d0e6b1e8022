#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace
{
using I = SynthEngineInspector;

constexpr double engineRate = 44100.0;

/** An engine that has not been prepared, with a synthetic one-shot in every slot: a constant 1.0 (so a voice's
    output equals its amplitude) of `frames` frames, root note 36 recorded at 44.1 kHz. */
class VoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto& slot : I::samples (engine))
            fillSlot (slot, 2, 44100, 1.0f);
        I::setSampleRate (engine, engineRate);
        I::glideCoef (engine) = 0.01;
    }

    Voice& mainVoice() { return I::mainVoice (engine); }
    Voice& tail (size_t index) { return I::tailVoices (engine)[index]; }

    /** Renders every voice for a number of frames, as the render chain does; returns the main voice's last frame. */
    StereoFrame renderFrames (int frames)
    {
        StereoFrame last;
        for (int i = 0; i < frames; ++i)
        {
            last = I::renderVoice (engine, mainVoice());
            for (auto& t : I::tailVoices (engine))
                I::renderVoice (engine, t);
        }
        return last;
    }

    static int frames (double seconds) { return (int) std::lround (seconds * engineRate); }

    SynthEngine engine;
};

TEST_F (VoiceTest, LegatoGlidesWithoutOnsetAndBackThenReleases)
{
    engine.noteOn (48, 0.8f); // octave -1: plays note 36, the root, at rate 1
    ASSERT_TRUE (mainVoice().active);
    EXPECT_DOUBLE_EQ (mainVoice().rate, 1.0);
    renderFrames (frames (0.02));

    I::filterEnvTime (engine) = 3.0; // stands for the render chain's envelope clock
    const double positionBefore = mainVoice().position;
    const double ageBefore = mainVoice().age;

    engine.noteOn (55, 0.3f);
    const double rate55 = std::pow (2.0, 7.0 / 12.0);
    EXPECT_EQ (I::currentNote (engine), 55);
    EXPECT_DOUBLE_EQ (mainVoice().targetRate, rate55);
    EXPECT_DOUBLE_EQ (mainVoice().rate, 1.0) << "legato glides, it does not jump";
    EXPECT_EQ (mainVoice().position, positionBefore) << "no new onset";
    EXPECT_EQ (mainVoice().age, ageBefore);
    EXPECT_EQ (I::tailWriteIndex (engine), 0u);
    EXPECT_EQ (I::filterEnvTime (engine), 3.0) << "the filter envelope is not restarted";
    EXPECT_FLOAT_EQ (I::accentVelocity (engine), 0.8f) << "accent keeps the retriggered note's velocity";
    EXPECT_DOUBLE_EQ (mainVoice().level, (double) 0.3f * 0.36 + 0.54) << "the level follows every note-on";

    // The glide is a one-pole with glideCoef per sample.
    const int glideFrames = 100;
    renderFrames (glideFrames);
    EXPECT_NEAR (mainVoice().rate, rate55 + (1.0 - rate55) * std::pow (1.0 - 0.01, glideFrames), 1e-12);

    renderFrames (frames (0.1));
    EXPECT_NEAR (mainVoice().rate, rate55, 1e-9);

    engine.noteOff (55);
    EXPECT_EQ (I::currentNote (engine), 48);
    EXPECT_DOUBLE_EQ (mainVoice().targetRate, 1.0);
    EXPECT_FALSE (mainVoice().releasing);
    renderFrames (frames (0.1));
    EXPECT_NEAR (mainVoice().rate, 1.0, 1e-9);
    EXPECT_NEAR (mainVoice().amplitude, 0.648, 1e-6) << "gliding back keeps the level";

    engine.noteOff (48);
    EXPECT_EQ (I::currentNote (engine), -1);
    EXPECT_TRUE (mainVoice().releasing);
    EXPECT_DOUBLE_EQ (mainVoice().releaseTime, 0.055);
}

TEST_F (VoiceTest, RetriggerWithin55msHandsTheReleasingVoiceToTheTails)
{
    engine.noteOn (48, 0.8f);
    renderFrames (frames (0.05));
    engine.noteOff (48);
    renderFrames (frames (0.02));

    I::filterEnvTime (engine) = 3.0;
    engine.noteOn (50, 0.5f);

    EXPECT_EQ (I::tailWriteIndex (engine), 1u);
    const Voice& old = tail (0);
    EXPECT_TRUE (old.active);
    EXPECT_TRUE (old.releasing);
    EXPECT_DOUBLE_EQ (old.releaseTime, 0.055) << "a release already under way keeps its length";
    EXPECT_NEAR (old.releaseRemaining, 0.035, 1.0 / engineRate);

    EXPECT_TRUE (mainVoice().active);
    EXPECT_FALSE (mainVoice().releasing);
    EXPECT_EQ (mainVoice().position, 0.0) << "the sample starts again from frame 0";
    EXPECT_EQ (mainVoice().age, 0.0);
    EXPECT_DOUBLE_EQ (mainVoice().rate, std::pow (2.0, 2.0 / 12.0)) << "no glide into a retriggered note";
    EXPECT_EQ (I::filterEnvTime (engine), 0.0);
    EXPECT_FLOAT_EQ (I::accentVelocity (engine), 0.5f);

    // The first frame is the onset's floor, not the old voice's level.
    EXPECT_FLOAT_EQ (renderFrames (1).left, 0.00001f);

    renderFrames (frames (0.035) - 3);
    EXPECT_TRUE (tail (0).active);
    EXPECT_LT (tail (0).amplitude, 0.1 * 0.82) << "the release fades the tail";
    renderFrames (4);
    EXPECT_FALSE (tail (0).active) << "the tail ends with its 55 ms";

    // Released and ended: a later note-on has nothing to hand over.
    engine.noteOff (50);
    renderFrames (frames (0.06));
    EXPECT_FALSE (mainVoice().active);
    engine.noteOn (52, 0.8f);
    EXPECT_EQ (I::tailWriteIndex (engine), 1u);
}

TEST_F (VoiceTest, NineRetriggersLeaveTheLastEightHandOversInTheRing)
{
    // Even presses are released before the next one (55 ms release under way); odd ones are forgotten from the
    // stack while still holding, the state in which a hand-over starts the 25 ms fade itself.
    for (int press = 0; press < 10; ++press)
    {
        engine.noteOn (40 + press, 0.8f);
        renderFrames (10);
        if (press % 2 == 0)
            engine.noteOff (40 + press);
        else
            I::heldNoteCount (engine) = 0;
    }

    EXPECT_EQ (I::tailWriteIndex (engine), 9u);
    // Hand-over k (0 based) carried press k and went to slot k & 7; the ninth overwrote the first.
    for (int handOver = 1; handOver <= 8; ++handOver)
    {
        SCOPED_TRACE (handOver);
        const Voice& v = tail ((size_t) (handOver & 7));
        const auto expectedRate = I::noteToRate (engine, 40 + handOver);
        EXPECT_DOUBLE_EQ (v.targetRate, expectedRate);
        EXPECT_TRUE (v.active);
        EXPECT_TRUE (v.releasing);
        EXPECT_DOUBLE_EQ (v.releaseTime, handOver % 2 == 0 ? 0.055 : 0.025);
    }

    // The 25 ms fades end first, the 55 ms releases later.
    renderFrames (frames (0.026));
    for (int handOver = 1; handOver <= 8; ++handOver)
        EXPECT_EQ (tail ((size_t) (handOver & 7)).active, handOver % 2 == 0) << handOver;
    renderFrames (frames (0.03));
    for (auto& t : I::tailVoices (engine))
        EXPECT_FALSE (t.active);
}

TEST_F (VoiceTest, SecondNoteOnOfTheHeldKeyIsLegatoToTheSamePitch)
{
    engine.noteOn (48, 0.8f);
    renderFrames (300);
    const double position = mainVoice().position;

    engine.noteOn (48, 0.5f);
    EXPECT_EQ (mainVoice().position, position);
    EXPECT_EQ (I::tailWriteIndex (engine), 0u);
    EXPECT_EQ (I::heldNoteCount (engine), 1);
    EXPECT_DOUBLE_EQ (mainVoice().targetRate, 1.0);
    EXPECT_DOUBLE_EQ (mainVoice().level, 0.72);

    engine.noteOff (48);
    EXPECT_TRUE (mainVoice().releasing) << "one release ends the key however often it was pressed";
}

TEST_F (VoiceTest, ReleasingAKeyThatIsNotSoundingOnlyForgetsIt)
{
    engine.noteOn (48, 0.8f);
    engine.noteOn (55, 0.8f);
    renderFrames (200);
    const Voice before = mainVoice();

    engine.noteOff (48);
    EXPECT_EQ (I::heldNoteCount (engine), 1);
    EXPECT_EQ (I::topHeldNote (engine), 55);
    EXPECT_EQ (I::currentNote (engine), 55);
    EXPECT_EQ (mainVoice().targetRate, before.targetRate);
    EXPECT_FALSE (mainVoice().releasing);

    engine.noteOff (55);
    EXPECT_TRUE (mainVoice().releasing) << "48 was forgotten, so there is nothing to glide back to";
    EXPECT_EQ (mainVoice().targetRate, before.targetRate);
}

TEST_F (VoiceTest, RateFollowsRootNoteOctaveAndEngineRate)
{
    struct Case
    {
        double engineSampleRate;
        double expectedRate;
    };
    for (const auto c : {Case{44100.0, 0.5}, Case{48000.0, 0.459375}})
    {
        I::setSampleRate (engine, c.engineSampleRate);
        engine.noteOn (36, 0.8f); // octave -1: note 24, an octave under the root
        EXPECT_DOUBLE_EQ (mainVoice().rate, c.expectedRate) << c.engineSampleRate;
        engine.allNotesOff();
        renderFrames (frames (0.03));
    }

    // The note shifted by the octave is kept within 0..127.
    EXPECT_DOUBLE_EQ (I::noteToRate (engine, 200), I::noteToRate (engine, 139));
    EXPECT_DOUBLE_EQ (I::noteToRate (engine, 5), I::noteToRate (engine, 12));
}

TEST_F (VoiceTest, FullBendMovesTheTargetTwoSemitones)
{
    engine.noteOn (48, 0.8f);
    const double unbent = mainVoice().targetRate;

    engine.setPitchBend (1.0f);
    EXPECT_DOUBLE_EQ (mainVoice().targetRate / unbent, std::pow (2.0, 2.0 / 12.0));
    EXPECT_DOUBLE_EQ (mainVoice().rate, unbent) << "the bend goes through the glide";

    engine.setPitchBend (-7.0f);
    EXPECT_DOUBLE_EQ (I::pitchBend (engine), -1.0);
    EXPECT_DOUBLE_EQ (mainVoice().targetRate / unbent, std::pow (2.0, -2.0 / 12.0));

    engine.setPitchBend (std::nanf (""));
    EXPECT_DOUBLE_EQ (mainVoice().targetRate, unbent);
}

TEST_F (VoiceTest, VelocitySetsTheLevelTheOnsetRisesTo)
{
    struct Case
    {
        float velocity;
        double level;
    };
    for (const auto c : {Case{0.5f, 0.72}, Case{1.0f, 0.9}, Case{0.0f, 0.54}, Case{3.0f, 0.9}})
    {
        SCOPED_TRACE (c.velocity);
        engine.allNotesOff();
        renderFrames (frames (0.03));
        engine.noteOn (48, c.velocity);
        EXPECT_DOUBLE_EQ (mainVoice().level, c.level);

        EXPECT_FLOAT_EQ (renderFrames (1).left, 0.00001f);
        // Half-way through the 4 ms onset the amplitude is the geometric mean of the floor and the level.
        const auto halfway = renderFrames (frames (0.002) - 1);
        EXPECT_NEAR (halfway.left, std::sqrt (0.00001 * c.level), 1e-3);
        EXPECT_NEAR (renderFrames (frames (0.05)).right, c.level, 1e-4);
    }
}

namespace
{
/** One voice's left output from the moment its release starts until it stops. */
std::vector<float> renderRelease (SynthEngine& engine, Voice& voice)
{
    std::vector<float> out;
    while (voice.active && out.size() < 100000)
        out.push_back (I::renderVoice (engine, voice).left);
    if (!out.empty() && !voice.active)
        out.pop_back(); // the call that found the release over and returned silence
    return out;
}

/** The largest sample-to-sample change over the last stretch of a signal. */
float largestChange (const std::vector<float>& x, size_t stretch)
{
    float largest = 0.0f;
    for (size_t i = x.size() - stretch; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}
} // namespace

TEST_F (VoiceTest, ReleasesKeepTheirLengthAndShapeAndEndInSilence)
{
    enum class Ending
    {
        noteOff,      // 55 ms
        handedToTail, // a retrigger fades a voice still holding in 25 ms
        allNotesOff   // 25 ms
    };
    struct Case
    {
        Ending ending;
        double seconds;
    };
    for (const auto c :
         {Case{Ending::noteOff, 0.055}, Case{Ending::handedToTail, 0.025}, Case{Ending::allNotesOff, 0.025}})
    {
        SCOPED_TRACE (c.seconds);
        I::mainVoice (engine) = Voice{};
        I::tailVoices (engine).fill (Voice{});
        I::tailWriteIndex (engine) = 0;
        I::heldNoteCount (engine) = 0;
        engine.noteOn (48, 0.8f);
        renderFrames (frames (0.05));
        const double start = mainVoice().amplitude;

        Voice* releasing = &mainVoice();
        if (c.ending == Ending::noteOff)
            engine.noteOff (48);
        else if (c.ending == Ending::allNotesOff)
            engine.allNotesOff();
        else
        {
            I::heldNoteCount (engine) = 0; // forgotten while it still holds, so the next press retriggers
            engine.noteOn (50, 0.8f);
            releasing = &tail (0);
        }
        const auto out = renderRelease (engine, *releasing);

        // As long as before: the voice sounds for the release time and stops.
        EXPECT_NEAR ((double) out.size(), c.seconds * engineRate, 1.0);

        // The same exponential (a time constant of a third of the release) while it is loud: within 1 dB of it
        // through the first third, where it falls by 8.7 dB.
        const double tau = c.seconds / 3.0;
        for (int i = 0; i <= frames (tau); i += 50)
        {
            const double exponential = start * std::exp (-(i + 1) / (tau * engineRate));
            EXPECT_NEAR (20.0 * std::log10 (out[(size_t) i] / exponential), 0.0, 1.0) << "frame " << i;
        }

        // And at its end no step: from its last value to silence is no further than it moved sample to sample.
        ASSERT_GT (out.size(), 100u);
        EXPECT_LE (std::abs (out.back()), largestChange (out, 88)) << "last " << out.back();
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (out[i], out[i - 1]) << "falls all the way, at " << i;
    }
}

TEST (VoiceRelease, EndsWithoutAStepOnTheDefaultOneShot)
{
    // A real waveform: its own sample-to-sample change is the measure of a step.
    SynthEngine engine;
    engine.loadSamples();
    ASSERT_TRUE (engine.samplesReady);
    I::setSampleRate (engine, 44100.0);
    for (const int note : {36, 48, 60})
    {
        SCOPED_TRACE (note);
        engine.noteOn (note, 1.0f);
        for (int i = 0; i < 4410; ++i)
            I::renderVoice (engine, I::mainVoice (engine));
        engine.noteOff (note);
        const auto out = renderRelease (engine, I::mainVoice (engine));
        ASSERT_GT (out.size(), 2000u);
        EXPECT_LE (std::abs (out.back()), largestChange (out, 88)) << "last " << out.back();
    }
}

TEST_F (VoiceTest, VoiceStopsAtTheLastFrameOfItsSampleWithoutARelease)
{
    fillSlot (I::samples (engine)[7], 2, 10, 1.0f);
    engine.noteOn (48, 0.8f); // rate 1

    for (int frame = 0; frame < 9; ++frame)
        EXPECT_GT (renderFrames (1).left, 0.0f) << frame;

    EXPECT_EQ (mainVoice().position, 9.0);
    const auto atEnd = renderFrames (1);
    EXPECT_EQ (atEnd.left, 0.0f);
    EXPECT_EQ (atEnd.right, 0.0f);
    EXPECT_FALSE (mainVoice().active);
    EXPECT_FALSE (mainVoice().releasing);
}

TEST_F (VoiceTest, EmptySlotMakesTheNoteSilentButNotForgotten)
{
    I::samples (engine)[7].buffer.setSize (0, 0);
    engine.noteOn (48, 0.9f);
    EXPECT_FALSE (mainVoice().active);
    EXPECT_EQ (I::currentNote (engine), 48);
    EXPECT_EQ (I::heldNoteCount (engine), 1);
    EXPECT_EQ (I::filterEnvTime (engine), 0.0);
    EXPECT_EQ (renderFrames (1).left, 0.0f);
}

TEST (VoiceChunks, AddUpToExactlyWhatTheVoicesGiveSampleBySample)
{
    // Two engines play the same notes: one sums every voice sample by sample, the other renders the main voice
    // over a chunk and adds each tail after it. Retriggers fill the tails, short one-shots end voices mid-chunk,
    // and mono and stereo slots alternate.
    SynthEngine bySample, byChunk;
    for (auto* engine : {&bySample, &byChunk})
    {
        for (size_t s = 0; s < I::samples (*engine).size(); ++s)
        {
            auto& slot = I::samples (*engine)[s];
            const int channels = s % 2 == 0 ? 1 : 2;
            slot.buffer.setSize (channels, 700 + 97 * (int) s);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < slot.buffer.getNumSamples(); ++i)
                    slot.buffer.setSample (ch, i, std::sin (0.05f * (float) i + (float) ch) * 0.7f);
            slot.sourceSampleRate = 44100.0;
            slot.rootNote = 36;
        }
        I::setSampleRate (*engine, engineRate);
        I::glideCoef (*engine) = 0.01;
    }

    std::vector<float> expectedL, expectedR, actualL, actualR;
    const int chunkLengths[] = {1, 64, 7, 300, 128, 33, 2048}; // the longest outlasts every one-shot
    for (int round = 0; round < 70; ++round)
    {
        for (auto* engine : {&bySample, &byChunk})
        {
            // Released and struck again: a hand-over to the tails; struck while held: legato.
            if (round % 3 == 0)
            {
                engine->noteOff (40 + (round + 9) % 12);
                engine->noteOn (40 + round % 12, 0.3f + 0.015f * (float) round);
            }
            if (round % 7 == 5)
                engine->noteOn (45, 0.9f);
            if (round % 7 == 6)
                engine->noteOff (45);
        }

        const int n = chunkLengths[(size_t) round % std::size (chunkLengths)];
        for (int i = 0; i < n; ++i)
        {
            auto frame = I::renderVoice (bySample, I::mainVoice (bySample));
            for (auto& t : I::tailVoices (bySample))
                if (t.active)
                {
                    const auto f = I::renderVoice (bySample, t);
                    frame.left += f.left;
                    frame.right += f.right;
                }
            expectedL.push_back (frame.left);
            expectedR.push_back (frame.right);
        }

        std::vector<float> l ((size_t) n, 123.0f), r ((size_t) n, 123.0f); // the main voice overwrites it all
        I::renderMainVoice (byChunk, l.data(), r.data(), n);
        for (auto& t : I::tailVoices (byChunk))
            I::addTailVoice (byChunk, t, l.data(), r.data(), n);
        actualL.insert (actualL.end(), l.begin(), l.end());
        actualR.insert (actualR.end(), r.begin(), r.end());
    }

    ASSERT_EQ (actualL.size(), expectedL.size());
    int sounding = 0;
    for (size_t i = 0; i < expectedL.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<uint32_t> (actualL[i]), std::bit_cast<uint32_t> (expectedL[i])) << "at " << i;
        ASSERT_EQ (std::bit_cast<uint32_t> (actualR[i]), std::bit_cast<uint32_t> (expectedR[i])) << "at " << i;
        sounding += expectedL[i] != 0.0f ? 1 : 0;
    }
    EXPECT_GT (sounding, (int) expectedL.size() / 2);
    EXPECT_GT (I::tailWriteIndex (byChunk), 8u) << "the ring was used all round";
}

TEST (ReadSample, InterpolatesLinearlyAndFeedsAMonoSlotToBothSides)
{
    SampleSlot slot;
    slot.buffer.setSize (1, 4);
    const float values[] = {0.0f, 1.0f, -1.0f, 0.5f};
    for (int i = 0; i < 4; ++i)
        slot.buffer.setSample (0, i, values[i]);

    EXPECT_FLOAT_EQ (I::readSample (slot, 0, 0.25), 0.25f);
    EXPECT_FLOAT_EQ (I::readSample (slot, 1, 1.5), 0.0f);
    EXPECT_FLOAT_EQ (I::readSample (slot, 1, 2.5), -0.25f);
    EXPECT_FLOAT_EQ (I::readSample (slot, 0, 3.0), 0.5f) << "the last frame has no neighbour to read";
}

TEST (HeldNotes, AllKeysHeldKeepPressOrderAndARepressedKeyMovesToTheTop)
{
    SynthEngine engine;
    for (int note = 0; note < 128; ++note)
        engine.noteOn (note, 0.8f);
    EXPECT_EQ (I::heldNoteCount (engine), 128);

    engine.noteOn (-5, 0.8f); // clamped to 0, already held: moves to the top
    EXPECT_EQ (I::topHeldNote (engine), 0);
    EXPECT_EQ (I::heldNoteCount (engine), 128);
    EXPECT_EQ (I::noteStack (engine)[0], 1) << "the order of the others is kept";

    engine.noteOff (0);
    EXPECT_EQ (I::currentNote (engine), 127);
}
} // namespace
