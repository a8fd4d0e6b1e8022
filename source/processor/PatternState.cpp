/*
 * Brings patterns into the ranges the sequencer relies on: 16 or 32 steps, and notes from -1 to
 * 127.
 */
#include "PatternState.h"

#include "engine/SafeLimit.h"
#include <algorithm>

namespace zarnix
{
PatternState::PatternState() { fillDefaultSteps (steps); }

void fillDefaultSteps (PatternState::Steps& steps) { steps.fill (PatternStep{}); }

int32_t normalisePatternLength (int32_t length) { return length <= 16 ? 16 : 32; }

PatternStep sanitiseStep (PatternStep step)
{
    if (step.note < 0)
    {
        // Any negative note becomes the one rest value, -1, and loses its flags; velocity and gate
        // are kept, within their limits.
        step.note = -1;
        step.accent = false;
        step.slide = false;
    }
    else
    {
        step.note = std::min (step.note, int32_t{127});
    }

    step.velocity = limitToRange (step.velocity, 0.01f, 1.0f);
    step.gate = limitToRange (step.gate, 0.1f, 1.0f);
    return step;
}

PatternState sanitisePattern (PatternState pattern)
{
    pattern.length = normalisePatternLength (pattern.length);
    for (auto& step : pattern.steps)
        step = sanitiseStep (step);
    return pattern;
}
} // namespace zarnix
