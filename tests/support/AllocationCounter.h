#pragma once

#include <cstddef>

/** Counts the heap allocations made by the current thread while armed: operator new as well as malloc, calloc,
    realloc and the aligned forms. Other threads (the reverb's loader, the message thread) are not counted. */
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
