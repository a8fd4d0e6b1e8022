#pragma once

#include <array>
#include <cstddef>

inline constexpr int shaperTableEntries = 4096;
using ShaperTable = std::array<float, shaperTableEntries>;

/** Replaces each sample by the table's curve at it, interpolated linearly between the two nearest entries; entry i
    belongs to x = 2i/4095 - 1 and the input is limited to -1 .. 1 first. NaN and exact zero give 0: zero has no
    entry of its own (it lies half-way between two), and the interpolation there would be a faint DC offset. */
void applyShaperTable (const ShaperTable& table, float* samples, size_t numSamples) noexcept;
