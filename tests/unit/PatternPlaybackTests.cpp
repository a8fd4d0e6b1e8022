#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Notes from the sequencer and from the page, heard through the whole chain. A published pattern with the
// transport on sounds its notes where its steps fall.

TEST (PatternPlayback, PublishedPatternSoundsItsNotesAtTheStepPositions)
{
    ZarnixAudioProcessor processor;
    ASSERT_TRUE (ProcessorInspector::engine (processor).samplesReady);
    FixedTempoPlayHead head (120.0); // 5512.5 samples per step at 44.1 kHz
    processor.setPlayHead (&head);
    // Without echoes and reverb each note starts from near silence, so its onset can be found in the audio.
    processor.apvts.getParameter ("delay")->setValueNotifyingHost (0.0f);
    processor.apvts.getParameter ("reverb")->setValueNotifyingHost (0.0f);
    processor.prepareToPlay (44100.0, 512);

    // Let the send smoothers settle on the new switches before the pattern starts.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 50; ++b)
        processor.processBlock (buffer, midi);

    const int steps[] = {0, 3, 8, 13};
    zarnix::PatternState pattern;
    pattern.length = 16;
    for (const int s : steps)
        pattern.steps[(size_t) s] = {45, 0.8f, 0.2f, false, false};
    processor.setPattern (pattern);
    processor.setTransportPlaying (true, false);

    std::vector<float> out;
    for (int done = 0; done < 44100 * 2; done += 512)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
            out.push_back (std::abs (buffer.getSample (0, i)) + std::abs (buffer.getSample (1, i)));
    }

    // Each note is the same sound from near silence, so its onset crosses a level at the same offset from its
    // step; the distances between onsets are those between the steps (floor(k * 5512.5 + 0.5)).
    std::vector<long> onsets;
    for (size_t i = 0; i < out.size() && onsets.size() < std::size (steps); ++i)
        if (out[i] > 0.05f && (onsets.empty() || (long) i > onsets.back() + 8000))
            onsets.push_back ((long) i);
    ASSERT_EQ (onsets.size(), std::size (steps));

    EXPECT_LT (onsets[0], 300) << "step 0 sounds in the first block";
    for (size_t k = 1; k < onsets.size(); ++k)
    {
        const auto expected = (long) std::floor (steps[k] * 5512.5 + 0.5);
        EXPECT_NEAR (onsets[k] - onsets[0], expected, 2) << "step " << steps[k];
    }

    // Between notes the gate ends each one and the release lets it fall away.
    const auto quietAt = (size_t) (onsets[1] - 300);
    EXPECT_LT (out[quietAt], 0.01f);
}

TEST (PagePlayback, AQueuedPreviewNoteSoundsThroughTheChain)
{
    ZarnixAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    processor.queuePreviewNote (48, 0.85f, true);
    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 0.1f);
}
