/*
 * Loads a SynthEngine's sample slots, from the embedded table or with one entry patched, and
 * checks frames, rate and root note against fixed expectations. A patched run fills the static
 * PatchedResources::patches first and then hands PatchedResources::lookup to loadSamples(); names
 * without a patch fall through to BinaryData. Slots are read through SynthEngineInspector, while
 * pcmSample() reads the WAV bytes directly as an independent check on the decoder. Since patches
 * outlives each fixture, TearDown() clears it so that nothing leaks into the next test.
 */
#include "support/Inspectors.h"
#include "support/WavBytes.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace
{
// Slots 3, 4, 13, 15, 17 and 19 have 48, the others 36. Too few values would still compile and
// leave zeros at the end.
constexpr int rootNotes[SynthEngine::numSampleSlots] = {36, 36, 36, 48, 48, 36, 36, 36, 36, 36,
                                                        36, 36, 36, 48, 36, 48, 36, 48, 36, 48};

int expectedFrames (size_t slot) { return slot < 6 ? 81415 : 61062; }

std::string slotIdentifier (size_t slot)
{
    // Slots count from 0 and names from 1: slot 0 is sample01_wav, slot 19 is sample20_wav.
    return "sample" + juce::String ((int) slot + 1).paddedLeft ('0', 2).toStdString() + "_wav";
}

/** The embedded table with some entries replaced or removed; the loader only takes a plain function. */
struct PatchedResources
{
    // nullopt removes the entry; an empty block leaves it present with size 0.
    static inline std::map<std::string, std::optional<juce::MemoryBlock>> patches;

    static const char* lookup (const char* name, int& size)
    {
        // The search builds a std::string from name, so name must not be null.
        const auto patch = patches.find (name);
        if (patch == patches.end())
            return BinaryData::getNamedResource (name, size);
        if (!patch->second.has_value())
        {
            size = 0;
            return nullptr;
        }
        size = (int) patch->second->getSize();
        // An empty block may have a null data pointer, which would look like a removed entry; the
        // literal keeps the two cases apart.
        return size > 0 ? static_cast<const char*> (patch->second->getData()) : ""; // present, but no bytes
    }
};

void expectEmbeddedSlot (SynthEngine& engine, size_t index)
{
    SCOPED_TRACE ("slot " + std::to_string (index));
    const auto& s = SynthEngineInspector::samples (engine)[index];
    EXPECT_EQ (s.buffer.getNumChannels(), 2);
    EXPECT_EQ (s.buffer.getNumSamples(), expectedFrames (index));
    EXPECT_EQ (s.sourceSampleRate, 44100.0);
    EXPECT_EQ (s.rootNote, rootNotes[index]);
}

void expectEmptySlot (SynthEngine& engine, size_t index)
{
    SCOPED_TRACE ("slot " + std::to_string (index));
    const auto& s = SynthEngineInspector::samples (engine)[index];
    EXPECT_EQ (s.buffer.getNumChannels(), 0);
    EXPECT_EQ (s.buffer.getNumSamples(), 0);
    EXPECT_EQ (s.sourceSampleRate, 44100.0);
    // Expected even where rootNotes has 48, so the failing slots 3, 13 and 19 show that a slot
    // without a sample keeps 36.
    EXPECT_EQ (s.rootNote, 36);
}

class SampleBank : public ::testing::Test
{
protected:
    void TearDown() override { PatchedResources::patches.clear(); }

    void loadWith (const std::string& identifier, std::optional<juce::MemoryBlock> replacement)
    {
        // Assigning replaces the whole map, so one patch is active at a time.
        PatchedResources::patches = {{identifier, std::move (replacement)}};
        engine.loadSamples (&PatchedResources::lookup);
    }

    const SampleSlot& slot (size_t index) { return SynthEngineInspector::samples (engine)[index]; }

    SynthEngine engine;
};

/** The 16-bit PCM frames of an embedded file, channel c, as the decoder should deliver them. */
float pcmSample (const char* wav, int size, int channel, int frame)
{
    const auto [data, dataSize] = findWavChunk (wav, size, "data");
    // A frame is 4 bytes, two channels of 2: frame 97, channel 1 starts (194 + 1) * 2 = 390 bytes
    // into the data.
    const auto offset = data + (frame * 2 + channel) * 2;
    // NAN equals nothing, so a missing chunk or a frame past its end fails the caller's ASSERT_EQ.
    if (data < 0 || offset + 2 > data + dataSize)
        return NAN;
    // Dividing by a power of two is exact here, 16384 giving 0.5, so the caller can compare
    // without a tolerance.
    return (float) (int16_t) juce::ByteOrder::littleEndianShort (wav + offset) / 32768.0f;
}
} // namespace

TEST_F (SampleBank, DecodesAllTwentyEmbeddedSamples)
{
    engine.loadSamples();

    EXPECT_TRUE (engine.samplesReady);
    for (size_t i = 0; i < SynthEngine::numSampleSlots; ++i)
    {
        expectEmbeddedSlot (engine, i);

        // The buffer holds the file's own frames, not merely the right number of them.
        int size = 0;
        const char* wav = BinaryData::getNamedResource (slotIdentifier (i).c_str(), size);
        const auto& buffer = slot (i).buffer;
        // Steps of 97 check 630 of 61062 frames. An empty buffer would skip the loop; the frame
        // count in expectEmbeddedSlot() catches that.
        for (int n = 0; n < buffer.getNumSamples(); n += 97)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (buffer.getSample (c, n), pcmSample (wav, size, c, n)) << "slot " << i << " frame " << n;
    }
}

TEST_F (SampleBank, TheProcessorDecodesTheBankWhenConstructed)
{
    ZarnixAudioProcessor processor;
    auto& processorEngine = ProcessorInspector::engine (processor);

    EXPECT_TRUE (processorEngine.samplesReady);
    for (size_t i = 0; i < SynthEngine::numSampleSlots; ++i)
        EXPECT_EQ (SynthEngineInspector::samples (processorEngine)[i].buffer.getNumSamples(), expectedFrames (i));
}

TEST_F (SampleBank, ASlotThatCannotBeDecodedStaysEmptyAndTheOthersLoad)
{
    const std::string garbage = "RIFF\x10\0\0\0WAVEnot a sound at all";
    const auto wav = makeWav (2, 44100.0, 1000, [] (int, int n) { return n < 500 ? 0.25f : -0.25f; });
    const auto dataChunk = findWavChunk (static_cast<const char*> (wav.getData()), (int) wav.getSize(), "data");
    // 1000 frames of 4 bytes; the damage below is placed relative to this chunk's offset.
    ASSERT_EQ (dataChunk.second, 4000);

    // Damaged files: the decoder refuses a data chunk that runs past the end of the bytes.
    // Cut after 250 frames, its header still promising 1000.
    const juce::MemoryBlock truncated (wav.getData(), (size_t) dataChunk.first + 1000);
    // A header promising about half a billion frames, where the bytes hold 1000.
    juce::MemoryBlock boasting (wav);
    // 0x7ffffff0 / 4 is 536870908 frames. The size field is the 4 bytes just before the chunk's
    // data, least significant byte first on any host.
    const auto boastedSize = juce::ByteOrder::swapIfBigEndian (0x7ffffff0u);
    std::memcpy (boasting.begin() + dataChunk.first - 4, &boastedSize, 4);

    struct Case
    {
        const char* what;
        size_t slot;
        std::optional<juce::MemoryBlock> replacement;
    };
    const Case cases[] = {
        {"missing resource", 7, std::nullopt},
        {"empty resource", 0, juce::MemoryBlock()},
        {"bytes no format accepts", 13, juce::MemoryBlock (garbage.data(), garbage.size())},
        {"text no format accepts", 3, juce::MemoryBlock ("hello", 5)},
        {"file of no frames", 19, makeWav (2, 44100.0, 0, [] (int, int) { return 0.0f; })},
        {"truncated file", 4, truncated},
        {"header claiming more frames than the file holds", 10, boasting},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new engine for each case, so a slot filled by an earlier one cannot affect the result.
        SynthEngine fresh;
        PatchedResources::patches = {{slotIdentifier (c.slot), c.replacement}};
        fresh.loadSamples (&PatchedResources::lookup);

        // One bad slot is enough to keep this false, although the others load.
        EXPECT_FALSE (fresh.samplesReady);
        for (size_t i = 0; i < SynthEngine::numSampleSlots; ++i)
        {
            if (i == c.slot)
                expectEmptySlot (fresh, i);
            else
                expectEmbeddedSlot (fresh, i);
        }
    }
}

TEST_F (SampleBank, WithoutATableEverySlotStaysEmpty)
{
    engine.loadSamples (nullptr);

    EXPECT_FALSE (engine.samplesReady);
    for (size_t i = 0; i < SynthEngine::numSampleSlots; ++i)
        expectEmptySlot (engine, i);
}

TEST_F (SampleBank, AMonoFileSoundsTheSameOnBothChannels)
{
    // Runs from -100/128 to 99/128, so nothing clips at 16 bits.
    const auto ramp = [] (int, int n) { return (float) (n % 200 - 100) / 128.0f; };
    loadWith ("sample08_wav", makeWav (1, 44100.0, 1000, ramp));

    EXPECT_TRUE (engine.samplesReady);
    const auto& s = slot (7);
    ASSERT_EQ (s.buffer.getNumChannels(), 2);
    ASSERT_EQ (s.buffer.getNumSamples(), 1000);
    EXPECT_EQ (s.rootNote, 36);
    for (int n = 0; n < 1000; ++n)
    {
        EXPECT_NEAR (s.buffer.getSample (0, n), ramp (0, n), 1.0 / 32768.0) << n;
        EXPECT_EQ (s.buffer.getSample (1, n), s.buffer.getSample (0, n)) << n;
    }
}

TEST_F (SampleBank, AFileAt48kHzKeepsItsOwnRate)
{
    // The channels are one radian apart: at frame 100 they are about -0.48 and -0.14, so swapped
    // channels would fail.
    const auto tone = [] (int c, int n) { return 0.5f * std::sin ((float) n * 0.05f + (float) c); };
    loadWith ("sample14_wav", makeWav (2, 48000.0, 4800, tone));

    EXPECT_TRUE (engine.samplesReady);
    const auto& s = slot (13);
    EXPECT_EQ (s.sourceSampleRate, 48000.0);
    EXPECT_EQ (s.rootNote, 48);
    // Resampling to 44100 Hz would leave about 4410 frames instead.
    ASSERT_EQ (s.buffer.getNumSamples(), 4800);
    EXPECT_NEAR (s.buffer.getSample (1, 100), tone (1, 100), 1.0 / 32768.0);
}
