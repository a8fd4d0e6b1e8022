#pragma once

#include "editor/MidiNoteSpan.h"
#include "editor/PatternMidiFile.h"
#include "support/MidiExportFixtures.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

inline juce::File writeExport (const zarnix::PatternState& pattern, float octave)
{
    return PatternMidiFile::writeIntoExportFolder (PatternMidiFile::makeMidiFile (makeMidiNoteSpans (pattern, octave)));
}

/** The temporary folder pointed into a test folder of its own, through the environment. */
struct ExportFolderTest : ::testing::Test
{
    ExportFolderTest() { environment.set ("TMPDIR", scratch.folder.getFullPathName()); }

    juce::File exportFolder() const { return scratch.folder.getChildFile ("Zarnix-MIDI"); }

    /** Where this user's exports go when the usual name is held by anything else. */
    juce::File fallbackExportFolder() const
    {
        return scratch.folder.getChildFile ("Zarnix-MIDI-" + juce::String ((juce::uint64) geteuid()));
    }

    ScopedTestFolder scratch;
    ScopedEnvironment environment;
};

/** Removes a file, a folder with everything in it or a link (never what it points to). */
inline void removeWhateverIsAt (const juce::File& file)
{
    std::error_code ignored;
    std::filesystem::remove_all (file.getFullPathName().toStdString(), ignored);
}

/** The file's own status, a link's rather than its target's. */
inline struct stat linkStatus (const juce::File& file)
{
    struct stat status
    {
    };
    if (lstat (file.getFullPathName().toRawUTF8(), &status) != 0)
        status.st_mode = 0;
    return status;
}

/** The permission bits, with the set-id and sticky bits, as "0700"; "none" when nothing is there. */
inline juce::String permissionsOf (const juce::File& file)
{
    const auto status = linkStatus (file);
    if (status.st_mode == 0)
        return "none";
    char text[8];
    std::snprintf (text, sizeof (text), "%04o", (unsigned) (status.st_mode & 07777));
    return text;
}
