/*
 * Plays a scripted performance through a new processor, collects the output as interleaved stereo
 * floats and measures the largest sample difference from a file of raw floats. The script depends
 * only on the block number, without random values or clock time, so each run feeds in the same
 * input. Any change to its constants, pattern or event schedule invalidates the stored file just
 * as a change in the engine would. In write mode the comparison is skipped altogether.
 */
#include "support/FixedTempoPlayHead.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Speed work on the engine must never change its sound. This renders a fixed scenario through the whole processor
// (sequencer, host notes, bends and parameter changes, every effect) and compares it with a stored rendering.
// Run with ZARNIX_WRITE_REFERENCE=1 to store a new one, only when the sound is meant to change.

namespace
{
const juce::File referenceFile = juce::File (ZARNIX_SOURCE_DIR).getChildFile ("tests/data/reference-render.f32");

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 480;
constexpr int numBlocks = 200; // about 2.2 s

std::vector<float> renderScenario()
{
    ZarnixAudioProcessor processor;
    FixedTempoPlayHead tempo (126.0);
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (sampleRate, blockSize);

    zarnix::PatternState pattern;
    // Step 5 is a rest; step 6 plays 33 + 30 % 17 = 46 at velocity 0.68 and gate 0.54; step 8
    // plays 39 with both accent and slide. Only 16 steps are filled, which is the default pattern
    // length.
    for (int i = 0; i < 16; ++i)
        pattern.steps[(size_t) i] = {i % 6 == 5 ? -1 : 33 + (i * 5) % 17, 0.5f + 0.03f * (float) i,
                                     0.3f + 0.04f * (float) i, i % 4 == 0, i % 5 == 3};
    processor.setPattern (pattern);
    processor.setTransportPlaying (true, false);

    std::vector<float> output;
    // Reused without clearing, so the result relies on processBlock overwriting both channels in
    // full.
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        // One change every 20 blocks, about 0.22 s apart, and never undone, so later changes act
        // on top of the earlier ones. Each is made before its block is processed and is heard from
        // that block on.
        switch (b)
        {
            case 30:
                setPlainValue (processor, "resonance", 1.0f);
                break;
            case 50:
                setPlainValue (processor, "cutoff", 400.0f);
                break;
            case 70:
                setPlainValue (processor, "octave", 1.0f);
                break;
            case 90:
                setPlainValue (processor, "drive", 27.0f);
                break;
            case 110:
                setPlainValue (processor, "delay", 0.0f);
                break;
            case 130:
                setPlainValue (processor, "distortion", 0.0f);
                break;
            case 150:
                setPlainValue (processor, "output", 4.0f);
                break;
            case 170:
                // The last 30 blocks run without the sequencer, leaving host notes and the tails
                // of the effects.
                processor.setTransportPlaying (false, false);
                break;
            default:
                break;
        }

        juce::MidiBuffer midi;
        // Block 7 starts note 47 with velocity 67 at sample 7 * 37 = 259. The multipliers scatter
        // events inside blocks, so rendering between events is covered too.
        if (b % 23 == 7)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 9, (juce::uint8) (60 + b % 60)),
                           (b * 37) % blockSize);
        // Comes five blocks after the note-on, hence b - 5 to get the same note: block 12 releases
        // note 47 at sample 636 % 480 = 156.
        if (b % 23 == 12)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (b - 5) % 9), (b * 53) % blockSize);
        // Bends span the 14-bit range, with 8192 as centre. Block 4 sends 3988, a downward bend,
        // at sample 52.
        if (b % 11 == 4)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (b * 997) % 16384), (b * 13) % blockSize);

        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            output.push_back (buffer.getSample (0, i));
            output.push_back (buffer.getSample (1, i));
        }
    }
    return output;
}
} // namespace

TEST (ReferenceRender, SoundIsUnchanged)
{
    const auto rendered = renderScenario();

    // Only the presence of the variable counts, so even a value of 0 switches to writing.
    if (std::getenv ("ZARNIX_WRITE_REFERENCE") != nullptr)
    {
        ASSERT_TRUE (referenceFile.replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
        // Reported as skipped, because a run that has just written the file has compared nothing.
        GTEST_SKIP() << "wrote " << referenceFile.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (referenceFile.loadFileAsData (stored)) << referenceFile.getFullPathName();
    // 200 blocks of 480 frames in two channels make 192000 floats, or 768000 bytes. The sizes must
    // match before the loop below, which indexes both by the same count.
    ASSERT_EQ (stored.getSize(), rendered.size() * sizeof (float));
    const auto* reference = static_cast<const float*> (stored.getData());

    // The loudest sample is taken from the stored data, so a silent reference file cannot pass by
    // matching a silent rendering.
    float loudest = 0.0f, worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        loudest = std::max (loudest, std::abs (reference[i]));
        const float difference = std::abs (rendered[i] - reference[i]);
        // The strict comparison keeps the first place where the largest difference occurs.
        if (difference > worst)
        {
            worst = difference;
            worstAt = i;
        }
    }
    // Printed, because every change that is not bit-identical must say how far it moved the sound.
    std::printf ("largest difference from the stored rendering: %.3g at frame %zu, channel %zu\n", (double) worst,
                 worstAt / 2, worstAt % 2);
    EXPECT_GT (loudest, 0.1f) << "the scenario must make sound";
    // The tolerance is absolute, about -100 dB of full scale, and leaves room for rounding
    // differences. Index 5 in the interleaved data is reported as frame 2, channel 1.
    EXPECT_LE (worst, 1.0e-5f) << "at frame " << worstAt / 2 << ", channel " << worstAt % 2;
}
