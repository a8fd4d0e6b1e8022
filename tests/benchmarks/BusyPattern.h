#pragma once

#include "processor/PatternState.h"

#include <cstddef>

/** A pattern that keeps the sequencer and the voices busy: notes on seven of every eight steps, accents every
    fourth, slides every fifth, and velocities and gates that differ from step to step. */
inline zarnix::PatternState busyPattern (int length)
{
    zarnix::PatternState pattern;
    pattern.length = length;
    for (int i = 0; i < 32; ++i)
    {
        auto& step = pattern.steps[(std::size_t) i];
        step.note = i % 8 == 7 ? -1 : 36 + (i * 7) % 19;
        step.velocity = 0.55f + 0.014f * (float) i;
        step.gate = 0.35f + 0.02f * (float) i;
        step.accent = i % 4 == 0;
        step.slide = i % 5 == 2;
    }
    return pattern;
}
