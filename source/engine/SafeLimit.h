#pragma once

/** Limits a value to low .. high. A value that is not a number takes the lower limit: std::clamp would pass it
    through, and one NaN from a host or a page would then stay in filter states and counters. */
template <typename Value> constexpr Value limitToRange (Value value, Value low, Value high) noexcept
{
    return value >= low ? (value <= high ? value : high) : low;
}
