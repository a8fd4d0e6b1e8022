#pragma once

#include <array>
#include <cstddef>

inline constexpr int shaperTableEntries = 4096;
using ShaperTable = std::array<float, shaperTableEntries>;

/** The table as the render chain reads it: for each entry its value and the step to the next entry (0 after the
    last), side by side, so that one read fetches both ends of the interpolation. */
struct ShaperSegment
{
    float value, step;
};
using ShaperSegments = std::array<ShaperSegment, shaperTableEntries>;

/** The segments of a table. Each step is the single-precision difference that the interpolation would take. */
void makeShaperSegments (const ShaperTable& table, ShaperSegments& segments) noexcept;

/** Replaces each sample by the table's curve at it, interpolated linearly between the two nearest entries; entry i
    belongs to x = 2i/4095 - 1 and the input is limited to -1 .. 1 first. NaN and exact zero give 0: zero has no
    entry of its own (it lies half-way between two), and the interpolation there would be a faint DC offset. */
void applyShaperTable (const ShaperSegments& segments, float* samples, size_t numSamples) noexcept;
