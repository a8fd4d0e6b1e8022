/*
 * Expands a compact table of note, accent and slide into a full sequencer pattern, with velocity
 * derived from the accent and one gate length throughout.
 */
#include "DemoPattern.h"

#include <cstddef>

zarnix::PatternState makeDemoPattern()
{
    struct Cell
    {
        int note;
        bool accent;
        bool slide;
    };

    // Notes sound an octave lower at the default octave setting: 48 plays C2.
    constexpr int rest = -1;
    // Each row is four steps. A rest keeps its slot, so the notes after it stay in time.
    const Cell cells[16] = {
        {48, true, false},  {48, false, false},   {60, false, true},    {rest, false, false},
        {51, false, false}, {48, true, false},    {55, false, true},    {58, false, true},
        {48, true, false},  {rest, false, false}, {48, false, false},   {63, true, false},
        {60, false, true},  {55, false, false},   {rest, false, false}, {46, true, false},
    };

    zarnix::PatternState pattern;
    pattern.length = 16;
    for (int i = 0; i < 16; ++i)
    {
        auto& step = pattern.steps[(std::size_t) i];
        step.note = cells[i].note;
        step.accent = cells[i].accent;
        step.slide = cells[i].slide;
        // Step 0 gets 1.0 and step 1 gets 0.64.
        step.velocity = cells[i].accent ? 1.0f : 0.64f;
        step.gate = 0.79f;
    }
    return pattern;
}
