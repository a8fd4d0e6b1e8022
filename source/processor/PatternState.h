#pragma once

#include <array>
#include <cstdint>

namespace zarnix
{
/** One step of a pattern. The default step is a rest. */
struct PatternStep
{
    int32_t note = -1; // MIDI note 0..127, -1 = rest
    float velocity = 0.8f;
    float gate = 0.78f; // fraction of the step the note is held
    bool accent = false;
    bool slide = false; // reached legato from the previous step
};

/** One whole pattern, copied by value. All 32 steps always exist, also for a 16-step pattern. */
struct PatternState
{
    static constexpr int maxSteps = 32;
    using Steps = std::array<PatternStep, maxSteps>;

    PatternState();

    int32_t length = 16; // 16 or 32
    Steps steps;
    int64_t revision = 0; // stamp of the publication that produced this pattern
};

void fillDefaultSteps (PatternState::Steps& steps);

/** 16 for any length up to 16 (zero and negative too), 32 above. */
int32_t normalisePatternLength (int32_t length);

PatternStep sanitiseStep (PatternStep step);

/** Normalises the length and sanitises all 32 steps; the revision is kept. */
PatternState sanitisePattern (PatternState pattern);
} // namespace zarnix
