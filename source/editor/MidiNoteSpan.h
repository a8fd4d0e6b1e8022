#pragma once

#include "processor/PatternState.h"

#include <cstdint>
#include <vector>

/** One note of the exported MIDI file, in ticks of 960 a quarter note. */
struct MidiNoteSpan
{
    int32_t note = 60; // after transposition, 0..127
    int32_t startTick = 0;
    int32_t endTick = 240;
    float velocity = 0.8f; // 0.01..1
};

/** The pattern's notes in step order, moved by the "octave" parameter's raw choice index (0, 1, 2 for -1, 0, +1).
    A sliding step holds the note before it up to its own start, and touching notes of one pitch become one. */
std::vector<MidiNoteSpan> makeMidiNoteSpans (const zarnix::PatternState& pattern, float octaveRawValue);
