#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

TEST (AllocationCounter, SeesAllocationsOnItsThreadOnly)
{
    AllocationCounter counter;
    std::vector<int> values;
    values.resize (10 + std::random_device{}() % 10); // a size the compiler cannot know
    EXPECT_GE (counter.count(), 1u);

    const auto before = counter.count();
    std::thread other ([] { std::vector<int> elsewhere (100); });
    other.join();
    // Starting the thread may allocate here; the thread's own work does not count.
    EXPECT_LE (counter.count(), before + 2);
}
