// Exports a one-note pattern many times, as a click on the MIDI area does (the temporary file, then its copy into
// a Downloads folder), so that tests can run several of these at the same moment, or as another user.
//
// MidiExportRunner REPORT COUNT NOTE DOWNLOADS [--as-user UID]
// Waits until REPORT.go exists (after writing REPORT.ready), then writes one line per export into REPORT:
// "<temporary file>\t<copy>", either empty when it could not be made. DOWNLOADS "-" makes no copies.

#include "editor/MidiNoteSpan.h"
#include "editor/PatternMidiFile.h"

#include <chrono>
#include <cstdio>
#include <grp.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
constexpr float octaveZero = 1.0f;

bool becomeUser (const char* uidText)
{
    const auto uid = (uid_t) std::stoul (uidText);
    return setgroups (0, nullptr) == 0 && setgid ((gid_t) uid) == 0 && setuid (uid) == 0 && geteuid() == uid;
}

bool waitForFile (const juce::File& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (!file.exists())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5 && !(argc == 7 && std::string (argv[5]) == "--as-user"))
    {
        std::fprintf (stderr, "usage: %s REPORT COUNT NOTE DOWNLOADS [--as-user UID]\n", argv[0]);
        return 2;
    }
    if (argc == 7 && !becomeUser (argv[6]))
    {
        std::perror ("could not become the other user");
        return 3;
    }

    const juce::File report (juce::String::fromUTF8 (argv[1]));
    const int count = juce::String (argv[2]).getIntValue();
    const juce::String downloadsArgument (juce::String::fromUTF8 (argv[4]));

    zarnix::PatternState pattern;
    pattern.length = 16;
    pattern.steps[0] = {juce::String (argv[3]).getIntValue(), 0.8f, 0.78f, false, false};
    const auto midiFile = PatternMidiFile::makeMidiFile (makeMidiNoteSpans (pattern, octaveZero));

    if (!report.getSiblingFile (report.getFileName() + ".ready").create() ||
        !waitForFile (report.getSiblingFile (report.getFileName() + ".go")))
        return 4;

    juce::StringArray lines;
    for (int i = 0; i < count; ++i)
    {
        const auto written = PatternMidiFile::writeIntoExportFolder (midiFile);
        juce::File copy;
        if (written != juce::File() && downloadsArgument != "-")
            copy = PatternMidiFile::copyIntoFolder (written, juce::File (downloadsArgument));
        lines.add (written.getFullPathName() + "\t" + copy.getFullPathName());
    }
    return report.replaceWithText (lines.joinIntoString ("\n") + "\n") ? 0 : 5;
}
