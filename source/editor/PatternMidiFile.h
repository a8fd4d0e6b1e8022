#pragma once

#include "MidiNoteSpan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The exported Standard MIDI File: one track at a fixed 132 beats per minute, whatever the host plays at. */
namespace PatternMidiFile
{
inline constexpr int ticksPerQuarterNote = 960;
inline constexpr int ticksPerStep = 240; // a sixteenth note
inline constexpr int microsecondsPerQuarterNote = 454545;
inline constexpr const char* exportFolderName = "Zarnix-MIDI";
inline constexpr const char* fileNamePrefix = "Zarnix-Pattern";
inline constexpr const char* fileExtension = ".mid";

/** Tempo and 4/4 at tick 0, then a note-on and a note-off on channel 1 for each span. */
juce::MidiFile makeMidiFile (const std::vector<MidiNoteSpan>& spans);

/** Writes the file under a new name into the export folder of the temporary folder, a folder of this user alone
    (under a name with the user's id when another user holds the usual one), readable by this user alone. Returns
    the file, or the empty file when the folder, the file or its bytes could not be written (a partly written file
    stays). */
juce::File writeIntoExportFolder (const juce::MidiFile& midiFile);

/** Copies the file (one of this user's, not a link) under a new name of the same series into the folder, with the
    user's usual permissions, never replacing a file there. Returns the copy, or the empty file when it could not
    be made whole (an incomplete copy is removed). */
juce::File copyIntoFolder (const juce::File& file, const juce::File& folder);
} // namespace PatternMidiFile
