#pragma once

#include <string>

/** The rows that the summary sets side by side: the whole block callback and the framework parts it cannot do
    without. Each is registered once per sample rate and block size, under engineBenchmarkName. */
enum class EngineRow
{
    allEffects,
    noDelayOrReverb,
    noDistortion,
    convolution,
    oversampling
};

inline constexpr int benchmarkBlockSizes[] = {32, 64, 128, 256, 512, 1024, 2048};
inline constexpr int benchmarkSampleRates[] = {44100, 48000};

std::string engineBenchmarkName (EngineRow row, int sampleRate, int blockSize);

/** Registers every row for every rate and block size, the rows of one rate and block next to each other, so that
    the figures the summary compares are taken close together in time. */
void registerEngineBenchmarks();
