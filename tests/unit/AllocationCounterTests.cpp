#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace
{
int* volatile escapedPointer = nullptr;
}

TEST (AllocationCounter, SeesAllocationsOnItsThreadOnly)
{
    AllocationCounter counter;
    std::vector<int> values;
    values.resize (10 + std::random_device{}() % 10); // a size the compiler cannot know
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
                escapedPointer = elsewhere.data(); // keeps the allocation from being optimised away
            }
            seenThere = own.count();
        });
    other.join();
    EXPECT_GE (seenThere, 100u);
    EXPECT_LE (counter.count(), before + 3);
}
