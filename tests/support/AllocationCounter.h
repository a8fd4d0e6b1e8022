#pragma once

#include <cstddef>

/** Counts calls of the global operator new made by the current thread while armed. Other threads (the
    reverb's loader, the message thread) are not counted. */
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
