/*
 * Turns pattern steps into note spans in one pass: the index sets a span's start, the gate or the
 * next step's slide sets its end, and a span that touches an equal pitch extends the previous one.
 */
#include "MidiNoteSpan.h"

#include "PatternMidiFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t shortestNoteTicks = 48;
constexpr float accentVelocityFloor = 0.96f;
} // namespace

std::vector<MidiNoteSpan> makeMidiNoteSpans (const zarnix::PatternState& pattern, float octaveRawValue)
{
    // Index 0, 1 or 2 gives -12, 0 or +12 semitones.
    const int32_t transposition = (int32_t) std::lround (octaveRawValue) * 12 - 12;
    const int32_t length = std::clamp (pattern.length, int32_t{0}, int32_t{zarnix::PatternState::maxSteps});

    std::vector<MidiNoteSpan> spans;
    spans.reserve ((size_t) length);

    for (int32_t i = 0; i < length; ++i)
    {
        const auto& step = pattern.steps[(size_t) i];
        if (step.note < 0)
            continue;

        const int32_t start = i * PatternMidiFile::ticksPerStep;
        // A gate of 0.5 gives 120 ticks; 0.1 gives 24, which the next line raises to 48.
        const auto gateTicks = (int32_t) std::lround (step.gate * (float) PatternMidiFile::ticksPerStep);
        int32_t end = start + std::max (shortestNoteTicks, gateTicks);

        // The next step is reached legato, so this note lasts until it; the last step never wraps to step 0.
        if (i + 1 < length)
        {
            const auto& next = pattern.steps[(size_t) i + 1];
            if (next.note >= 0 && next.slide)
                end = start + PatternMidiFile::ticksPerStep;
        }

        const int32_t pitch = std::clamp (step.note + transposition, int32_t{0}, int32_t{127});
        const float velocity = step.accent ? std::max (accentVelocityFloor, step.velocity) : step.velocity;

        // Pitches are compared after clamping. Two steps of note 60, the second sliding with gate
        // 0.5, give 0..240 and 240..360, joined as 0..360 with the louder velocity.
        if (!spans.empty() && spans.back().note == pitch && spans.back().endTick == start)
        {
            spans.back().endTick = end;
            spans.back().velocity = std::max (spans.back().velocity, velocity);
            continue;
        }

        spans.push_back ({pitch, start, end, velocity});
    }

    return spans;
}
