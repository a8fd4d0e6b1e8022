#pragma once

#include "processor/PatternState.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Patterns and readers shared by the tests of the MIDI export.
namespace MidiExportFixtures
{
// The "octave" parameter's raw choice indices.
inline constexpr float octaveDown = 0.0f;
inline constexpr float octaveZero = 1.0f;
inline constexpr float octaveUp = 2.0f;

inline zarnix::PatternStep note (int number, float velocity = 0.8f, float gate = 0.78f, bool accent = false,
                                 bool slide = false)
{
    return {number, velocity, gate, accent, slide};
}

inline zarnix::PatternState patternOf (std::vector<std::pair<int, zarnix::PatternStep>> steps, int length = 16)
{
    zarnix::PatternState pattern;
    pattern.length = length;
    for (const auto& [index, step] : steps)
        pattern.steps[(size_t) index] = step;
    return pattern;
}

/** Step 0 and the sliding, accented step 1 tie; step 2 is held up to the sliding step 3. */
inline zarnix::PatternState workedExample()
{
    return patternOf ({{0, note (36, 0.8f, 0.78f)},
                       {1, note (36, 0.7f, 0.5f, true, true)},
                       {2, note (39, 0.8f, 0.2f)},
                       {3, note (41, 0.8f, 0.78f, false, true)}});
}

/** The file's events as the independent reader (Debian's mido) lists them, one "tick type [fields]" line each,
    after a first line "type T, ticks P, tracks N". Empty when the reader failed, with its output in the error. */
inline juce::StringArray readWithIndependentReader (const juce::File& midiFile, juce::String& error)
{
    juce::ChildProcess reader;
    if (!reader.start ({ZARNIX_SYSTEM_PYTHON, ZARNIX_MIDI_READER, midiFile.getFullPathName()},
                       juce::ChildProcess::wantStdOut))
    {
        error = "could not start " ZARNIX_SYSTEM_PYTHON;
        return {};
    }

    const auto output = reader.readAllProcessOutput();
    if (!reader.waitForProcessToFinish (60000) || reader.getExitCode() != 0)
    {
        error = "the reader failed: " + output;
        return {};
    }

    const auto parsed = juce::JSON::parse (output);
    const auto* tracks = parsed["tracks"].getArray();
    if (tracks == nullptr)
    {
        error = "the reader printed no tracks: " + output;
        return {};
    }

    juce::StringArray lines;
    lines.add ("type " + parsed["type"].toString() + ", ticks " + parsed["ticksPerBeat"].toString() + ", tracks " +
               juce::String (tracks->size()));
    for (const auto& track : *tracks)
    {
        for (const auto& event : *track.getArray())
        {
            auto line = event["tick"].toString() + " " + event["type"].toString();
            const auto type = event["type"].toString();
            if (type == "set_tempo")
                line << " " << event["tempo"].toString();
            else if (type == "time_signature")
                line << " " << event["numerator"].toString() << "/" << event["denominator"].toString() << " "
                     << event["clocks"].toString() << " " << event["thirtySeconds"].toString();
            else if (type == "note_on" || type == "note_off")
                line << " ch" << event["channel"].toString() << " " << event["note"].toString() << " "
                     << event["velocity"].toString();
            lines.add (line);
        }
    }
    return lines;
}
} // namespace MidiExportFixtures
