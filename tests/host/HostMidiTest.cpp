#include "HostedZarnix.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockSize = 512;
constexpr int numBlocks = 8;

/** The left output of a fresh instance, given one host note-on at a position of a block. */
std::vector<float> renderWithNoteAt (int block, int position)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, blockSize, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }
    plugin->prepareToPlay (44100.0, blockSize);

    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == block)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 110), position);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return output;
}

/** Largest difference between the reference and the output read `offset` samples later. */
float misfit (const std::vector<float>& reference, const std::vector<float>& output, int offset, int length)
{
    float worst = 0.0f;
    for (int i = 0; i < length; ++i)
        worst = std::max (worst, std::abs (reference[(size_t) i] - output[(size_t) (i + offset)]));
    return worst;
}
} // namespace

TEST (HostMidi, NotesSoundFromTheirSamplePosition)
{
    const auto reference = renderWithNoteAt (0, 0);
    ASSERT_EQ (reference.size(), (size_t) (numBlocks * blockSize));

    const struct
    {
        int block, position;
    } cases[] = {{0, 1}, {0, 100}, {0, 511}, {2, 0}, {3, 257}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block " + std::to_string (c.block) + " position " + std::to_string (c.position));
        const auto output = renderWithNoteAt (c.block, c.position);
        const int offset = c.block * blockSize + c.position;
        const int length = 3 * blockSize;
        ASSERT_GE ((int) output.size(), offset + length + 1);

        for (int i = 0; i < offset; ++i)
            ASSERT_EQ (output[(size_t) i], 0.0f) << "sound before the note, at " << i;
        // The same sound, starting exactly at the note's position: a sample early or late fits far worse.
        const float atPosition = misfit (reference, output, offset, length);
        EXPECT_LT (atPosition, 1.0e-4f);
        EXPECT_GT (misfit (reference, output, offset + 1, length), 100.0f * atPosition + 1.0e-3f);
        EXPECT_GT (misfit (reference, output, offset - 1, length), 100.0f * atPosition + 1.0e-3f);
    }
}
