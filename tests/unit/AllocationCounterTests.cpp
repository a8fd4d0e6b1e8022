#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace
{
void* volatile escapedPointer = nullptr;
int* volatile escapedInts = nullptr;

// A size the compiler cannot know, so that no allocation is folded away.
std::size_t unknownSize() { return 16 + std::random_device{}() % 16; }
} // namespace

TEST (AllocationCounter, SeesEveryKindOfAllocation)
{
    const struct
    {
        const char* what;
        std::function<void()> allocate;
    } cases[] = {
        {"operator new",
         []
         {
             std::vector<int> values (unknownSize());
             escapedInts = values.data();
         }},
        {"malloc",
         []
         {
             escapedPointer = std::malloc (unknownSize());
             std::free (escapedPointer);
         }},
        {"calloc",
         []
         {
             escapedPointer = std::calloc (unknownSize(), 4);
             std::free (escapedPointer);
         }},
        {"aligned",
         []
         {
             escapedPointer = std::aligned_alloc (64, 64 * unknownSize());
             std::free (escapedPointer);
         }},
        {"framework heap block", // the framework's buffers take memory with malloc
         []
         {
             juce::HeapBlock<float> block (unknownSize());
             escapedPointer = block.get();
         }},
    };

    for (const auto& c : cases)
    {
        AllocationCounter counter;
        c.allocate();
        EXPECT_GE (counter.count(), 1u) << c.what;
    }

    void* block = std::malloc (8);
    {
        AllocationCounter counter;
        escapedPointer = block = std::realloc (block, 64 * unknownSize());
        EXPECT_GE (counter.count(), 1u) << "realloc";
    }
    std::free (block);
}

TEST (AllocationCounter, WouldCatchAMessageBuiltFromALongSystemExclusiveEvent)
{
    // What the block callback used to do for every host event: build a juce::MidiMessage from it.
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::uint8 sysex[40] = {0xf0};
    sysex[39] = 0xf7;
    midi.addEvent (sysex, (int) std::size (sysex), 0);

    AllocationCounter counter;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        escapedPointer = (void*) message.getRawData();
    }
    EXPECT_GE (counter.count(), 1u);
}

TEST (AllocationCounter, SeesAllocationsOnItsThreadOnly)
{
    AllocationCounter counter;
    std::vector<int> values;
    values.resize (unknownSize());
    EXPECT_GE (counter.count(), 1u);

    // The other thread allocates a hundred times and counts them itself; at most starting it counts here.
    const auto before = counter.count();
    size_t seenThere = 0;
    std::thread other (
        [&seenThere]
        {
            AllocationCounter own;
            for (int i = 0; i < 100; ++i)
            {
                std::vector<int> elsewhere (10 + (size_t) i);
                escapedInts = elsewhere.data(); // keeps the allocation from being optimised away
            }
            seenThere = own.count();
        });
    other.join();
    EXPECT_GE (seenThere, 100u);
    EXPECT_LE (counter.count(), before + 3);
}
