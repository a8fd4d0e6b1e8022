#include "support/Parameters.h"

#include <gtest/gtest.h>

// A host that restores a project sets the parameters before it prepares the processor, and an offline bounce
// may start a note on the very first sample: that note must already sound with the settings, not glide from
// the ones the engine held before.

namespace
{
/** The first 20 ms of a note played on the first sample of a block, both sides interleaved. */
std::vector<float> renderNoteOnset (ZarnixAudioProcessor& processor, double sampleRate, int blockSize)
{
    std::vector<float> out;
    const int total = (int) (0.02 * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < total; done += blockSize)
    {
        midi.clear();
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < std::min (blockSize, total - done); ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

/** Settings away from the defaults for everything the engine smooths: output, drive, resonance and both sends. */
void setUnusualSound (ZarnixAudioProcessor& processor)
{
    setPlainValue (processor, "output", -24.0f);
    setPlainValue (processor, "drive", 22.0f);
    setPlainValue (processor, "resonance", 0.1f);
    setPlainValue (processor, "delay", 0.0f);
    setPlainValue (processor, "reverb", 0.0f);
}
} // namespace

TEST (Processor, FirstSampleAfterPrepareSoundsWithTheCurrentSettings)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };
    for (const auto c : {Case{44100.0, 512}, Case{48000.0, 32}, Case{96000.0, 2048}, Case{8000.0, 1}})
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockSize));

        // As a host restores a project: the settings arrive before the first prepare.
        ZarnixAudioProcessor restored;
        setUnusualSound (restored);
        restored.prepareToPlay (c.sampleRate, c.blockSize);
        const auto first = renderNoteOnset (restored, c.sampleRate, c.blockSize);

        // The same note once the same settings have long been playing.
        ZarnixAudioProcessor settled;
        settled.prepareToPlay (c.sampleRate, c.blockSize);
        setUnusualSound (settled);
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) (0.5 * c.sampleRate); done += c.blockSize)
            settled.processBlock (buffer, midi);
        const auto later = renderNoteOnset (settled, c.sampleRate, c.blockSize);

        ASSERT_EQ (first.size(), later.size());
        float loudest = 0.0f, worst = 0.0f;
        for (size_t i = 0; i < first.size(); ++i)
        {
            loudest = std::max (loudest, std::abs (later[i]));
            worst = std::max (worst, std::abs (first[i] - later[i]));
        }
        EXPECT_GT (loudest, 0.005f) << "the note must sound";
        EXPECT_LT (loudest, 0.3f) << "at -24 dB, far from full scale";
        EXPECT_LT (worst, 1.0e-6f);
    }
}
