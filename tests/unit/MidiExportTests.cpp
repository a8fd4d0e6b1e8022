/*
 * Follows a pattern through the whole export: makeMidiNoteSpans turns steps into notes with start
 * and end ticks, makeMidiFile turns those into a MIDI file, and PatternMidiFile writes it under
 * the next free name and copies it to another folder. The notes are compared as text, the file
 * both with bytes put together by hand and with the output of an independent reader. The remaining
 * tests cover numbered names, folders that cannot be used and a disk that runs full, which a
 * lowered file size limit imitates. A failure is reported as an empty path.
 */
#include "ExportFolderTest.h"

#include <csignal>
#include <sys/resource.h>

using namespace MidiExportFixtures;

namespace
{
// Gives each note as pitch, start-end and velocity, such as "36 0-360 0.96", so a failed
// comparison shows the whole pattern at once. No notes give an empty string.
juce::String describe (const std::vector<MidiNoteSpan>& spans)
{
    juce::StringArray parts;
    for (const auto& span : spans)
        parts.add (juce::String (span.note) + " " + juce::String (span.startTick) + "-" + juce::String (span.endTick) +
                   " " + juce::String (span.velocity, 2));
    return parts.joinIntoString ("; ");
}

/** A limit on the size of any file this process writes, as a full disk would impose. */
struct ScopedFileSizeLimit
{
    // The limit holds for the whole process, the test program's own files included, so an instance
    // should live just as long as the write it is meant to cut short.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = previous;
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again afterwards.
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        // The limit goes first: while it is in force, a write beyond it must not meet the default
        // handler, which ends the process.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
};

// Most significant byte first, as MIDI files store numbers: 960 in two bytes is 03 c0. Bits that
// do not fit into numBytes are dropped.
void appendBigEndian (juce::MemoryBlock& bytes, uint32_t value, int numBytes)
{
    for (int shift = 8 * (numBytes - 1); shift >= 0; shift -= 8)
        bytes.append (std::vector<uint8_t>{(uint8_t) (value >> shift)}.data(), 1);
}

// Seven bits a byte, with the top bit set on all but the last. The lowest group is made first and
// the higher ones are put in front: 187 is 1 * 128 + 59, so 81 3b. Zero still takes one byte, 00.
void appendVariableLength (juce::MemoryBlock& bytes, uint32_t value)
{
    std::vector<uint8_t> groups{(uint8_t) (value & 0x7f)};
    while ((value >>= 7) != 0)
        groups.insert (groups.begin(), (uint8_t) (0x80 | (value & 0x7f)));
    bytes.append (groups.data(), groups.size());
}
} // namespace

// A step is 240 ticks, so the notes start at steps 0, 2 and 3. The first one ends at 360, in the
// middle of step 1: it is held across a step boundary instead of being struck again.
TEST (MidiNoteSpans, WorkedExample)
{
    EXPECT_EQ (describe (makeMidiNoteSpans (workedExample(), octaveZero)),
               "36 0-360 0.96; 39 480-720 0.80; 41 720-907 0.80");
}

// A note lasts its gate times 240 ticks, rounded, but at least 48: 0.1 gives 24 and becomes 48,
// 0.21 gives 50.4 and becomes 50, 0.998 gives 239.52 and becomes 240. Step 31 starts at 31 * 240 =
// 7440. Steps beyond the pattern's length are ignored even if they hold notes.
TEST (MidiNoteSpans, PatternCases)
{
    // The slide flag sits on the later step and acts on the note before it, which is held up to
    // that step. If the pitches are equal, the two become one note. Pitches are compared after the
    // octave shift and its limits: 120, 125 and 127 moved up by 12 all become 127, so they chain
    // from 0 to 480 + 120 = 600 and keep the highest velocity, 0.90. The last step has no
    // successor: its note ends at 3600 + 120 = 3720, although step 0 slides.
    const struct
    {
        const char* name;
        zarnix::PatternState pattern;
        float octave;
        const char* expected;
    } cases[] = {
        {"rests only", zarnix::PatternState{}, octaveZero, ""},
        {"a 32-step pattern cut to length 16", patternOf ({{0, note (40)}, {16, note (41)}, {31, note (42)}}, 16),
         octaveZero, "40 0-187 0.80"},
        {"all 32 steps of length 32", patternOf ({{0, note (40)}, {31, note (42)}}, 32), octaveZero,
         "40 0-187 0.80; 42 7440-7627 0.80"},
        {"gate 0.1 lasts the shortest note, not 24 ticks", patternOf ({{0, note (40, 0.8f, 0.1f)}}), octaveZero,
         "40 0-48 0.80"},
        {"gate 0.2 is exactly the shortest note", patternOf ({{0, note (40, 0.8f, 0.2f)}}), octaveZero, "40 0-48 0.80"},
        {"gate 0.21 rounds to 50", patternOf ({{0, note (40, 0.8f, 0.21f)}}), octaveZero, "40 0-50 0.80"},
        {"gate 0.998 rounds to the whole step", patternOf ({{0, note (40, 0.8f, 0.998f)}}), octaveZero,
         "40 0-240 0.80"},
        {"the last step does not look at step 0 sliding",
         patternOf ({{0, note (40, 0.8f, 0.5f, false, true)}, {15, note (40, 0.8f, 0.5f)}}), octaveZero,
         "40 0-120 0.80; 40 3600-3720 0.80"},
        {"a slide flag on a rest holds nothing",
         patternOf ({{0, note (40, 0.8f, 0.5f)}, {1, zarnix::PatternStep{-1, 0.8f, 0.78f, false, true}}}), octaveZero,
         "40 0-120 0.80"},
        {"octave -1 moves down and stops at 0", patternOf ({{0, note (5)}, {2, note (40)}}), octaveDown,
         "0 0-187 0.80; 28 480-667 0.80"},
        {"octave +1 limits at 127, and the notes that meet there chain into one",
         patternOf ({{0, note (120, 0.5f)},
                     {1, note (125, 0.9f, 0.78f, false, true)},
                     {2, note (127, 0.6f, 0.5f, false, true)}}),
         octaveUp, "127 0-600 0.90"},
        {"the same pitch without a slide is struck again",
         patternOf ({{0, note (36, 0.8f, 0.5f)}, {1, note (36, 0.8f, 0.5f)}}), octaveZero,
         "36 0-120 0.80; 36 240-360 0.80"},
        {"a slide to another pitch holds the note up to the next step",
         patternOf ({{0, note (36, 0.8f, 0.5f)}, {1, note (38, 0.8f, 0.5f, false, true)}}), octaveZero,
         "36 0-240 0.80; 38 240-360 0.80"},
        {"an accent raises a quiet step to 0.96 and keeps a louder one",
         patternOf ({{0, note (36, 0.3f, 0.5f, true)}, {2, note (38, 1.0f, 0.5f, true)}}), octaveZero,
         "36 0-120 0.96; 38 480-600 1.00"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (makeMidiNoteSpans (c.pattern, c.octave)), c.expected);
    }
}

TEST_F (ExportFolderTest, WorkedExampleByteForByte)
{
    // Built from the numbers alone: 960 ticks a quarter, tempo 454545, 4/4, velocity bytes 122 and 102.
    struct Event
    {
        // Counted from the start of the track; the file stores the distance from the previous
        // event instead, worked out below.
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    // The order counts, as the result is compared byte by byte: at tick 720 the note-off of 39
    // comes before the note-on of 41. The tempo is in microseconds per quarter note, 60000000 /
    // 132 = 454545, stored as 06 ef 91. The 2 in the time signature is a power of two, so 4/4.
    // Velocity 0.96 gives 121.92, rounded to 122.
    const Event events[] = {
        {0, {0xff, 0x51, 0x03, (454545 >> 16) & 0xff, (454545 >> 8) & 0xff, 454545 & 0xff}},
        {0, {0xff, 0x58, 0x04, 4, 2, 1, 96}},
        {0, {0x90, 36, 122}},
        {360, {0x80, 36, 0}},
        {480, {0x90, 39, 102}},
        {720, {0x80, 39, 0}},
        {720, {0x90, 41, 102}},
        {907, {0x80, 41, 0}},
        {907, {0xff, 0x2f, 0x00}},
    };

    juce::MemoryBlock track;
    uint32_t previousTick = 0;
    for (const auto& event : events)
    {
        // The last note-off, for example, comes 907 - 720 = 187 ticks after the event before it.
        appendVariableLength (track, event.tick - previousTick);
        track.append (event.bytes.data(), event.bytes.size());
        previousTick = event.tick;
    }

    juce::MemoryBlock expected;
    expected.append ("MThd", 4);
    appendBigEndian (expected, 6, 4);
    appendBigEndian (expected, 1, 2);   // type 1
    appendBigEndian (expected, 1, 2);   // one track
    appendBigEndian (expected, 960, 2); // ticks per quarter note
    expected.append ("MTrk", 4);
    // The track's header carries its length, which is why the events are put together before the
    // header.
    appendBigEndian (expected, (uint32_t) track.getSize(), 4);
    expected.append (track.getData(), track.getSize());

    const auto file = writeExport (workedExample(), octaveZero);
    ASSERT_EQ (file.getFullPathName(), exportFolder().getChildFile ("Zarnix-Pattern.mid").getFullPathName());

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // Compared as hex text so that a failure prints both sequences.
    EXPECT_EQ (juce::String::toHexString (written.getData(), (int) written.getSize()),
               juce::String::toHexString (expected.getData(), (int) expected.getSize()));
}

// Guards against a mistake shared by the writer and the hand-made bytes. The third case has two
// edges. Velocity 0.01 gives 1.27 and is written as 1, which matters because a note-on with
// velocity 0 means note-off. And the track ends at tick 120, not at the 7680 ticks of its 32
// steps.
TEST_F (ExportFolderTest, FilesReadBackByAnIndependentReader)
{
    const struct
    {
        const char* name;
        zarnix::PatternState pattern;
        float octave;
        juce::StringArray expected;
    } cases[] = {
        {"worked example",
         workedExample(),
         octaveZero,
         {"type 1, ticks 960, tracks 1", "0 set_tempo 454545", "0 time_signature 4/4 1 96", "0 note_on ch0 36 122",
          "360 note_off ch0 36 0", "480 note_on ch0 39 102", "720 note_off ch0 39 0", "720 note_on ch0 41 102",
          "907 note_off ch0 41 0", "907 end_of_track"}},
        {"rests only: the two meta events and no notes",
         zarnix::PatternState{},
         octaveZero,
         {"type 1, ticks 960, tracks 1", "0 set_tempo 454545", "0 time_signature 4/4 1 96", "0 end_of_track"}},
        {"trailing rests: the track ends at the last note-off",
         patternOf ({{0, note (40, 0.01f, 0.5f)}}, 32),
         octaveZero,
         {"type 1, ticks 960, tracks 1", "0 set_tempo 454545", "0 time_signature 4/4 1 96", "0 note_on ch0 40 1",
          "120 note_off ch0 40 0", "120 end_of_track"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeExport (c.pattern, c.octave);
        ASSERT_TRUE (file.existsAsFile());
        juce::String error;
        EXPECT_EQ (readWithIndependentReader (file, error).joinIntoString ("\n"), c.expected.joinIntoString ("\n"))
            << error;
    }
}

// The first file has no number and the second has 2. A name counts as taken whatever is in the
// file, so the foreign fourth one is skipped and left unchanged.
TEST_F (ExportFolderTest, EveryExportIsANewFileOfTheSeries)
{
    const juce::StringArray expectedNames{"Zarnix-Pattern.mid", "Zarnix-Pattern2.mid", "Zarnix-Pattern3.mid"};
    for (const auto& name : expectedNames)
        EXPECT_EQ (writeExport (workedExample(), octaveZero).getFullPathName(),
                   exportFolder().getChildFile (name).getFullPathName());

    // The series continues after the files already there, whoever wrote them.
    EXPECT_TRUE (exportFolder().getChildFile ("Zarnix-Pattern4.mid").replaceWithText ("not ours"));
    EXPECT_EQ (writeExport (workedExample(), octaveZero).getFullPathName(),
               exportFolder().getChildFile ("Zarnix-Pattern5.mid").getFullPathName());
    EXPECT_EQ (exportFolder().getChildFile ("Zarnix-Pattern4.mid").loadFileAsString(), "not ours");
}

// Each case blocks both names, since blocking the first alone would just send the export to the
// fallback.
TEST_F (ExportFolderTest, AnExportFolderThatCannotBeMadeUnderEitherNameGivesNoFile)
{
    const struct
    {
        const char* name;
        // Run inside the loop, after the clean-up, and given the fixture because the table's
        // functions capture nothing.
        std::function<void (ExportFolderTest&)> arrange;
    } cases[] = {
        {"files where the folders should be",
         [] (ExportFolderTest& t)
         {
             t.exportFolder().replaceWithText ("in the way");
             t.fallbackExportFolder().replaceWithText ("in the way");
         }},
        {"links to folders where the folders should be",
         [] (ExportFolderTest& t)
         {
             // /proc does exist, so these links lead to a real folder.
             juce::File ("/proc").createSymbolicLink (t.exportFolder(), false);
             juce::File ("/proc").createSymbolicLink (t.fallbackExportFolder(), false);
         }},
        // Even for root: nobody creates folders in /proc.
        {"a temporary folder that takes no folders",
         [] (ExportFolderTest& t) { t.environment.set ("TMPDIR", "/proc"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last case points TMPDIR elsewhere, so each pass sets it anew before arranging its
        // own obstacle.
        environment.set ("TMPDIR", scratch.folder.getFullPathName());
        // After the second case these are links into /proc; the removal takes the links and does
        // not touch what they lead to.
        removeWhateverIsAt (exportFolder());
        removeWhateverIsAt (fallbackExportFolder());
        c.arrange (*this);
        EXPECT_EQ (writeExport (workedExample(), octaveZero).getFullPathName(), "");
    }
}

// Unlike a failed copy, a failed export does not remove its file. With a limit of 20 bytes, the 14
// bytes of the file header and the first 6 of the track's header remain.
TEST_F (ExportFolderTest, AFullDiskGivesNoFileAndLeavesWhatWasWritten)
{
    const struct
    {
        const char* name;
        rlim_t limit;
        int64_t leftBytes;
    } cases[] = {{"nothing fits", 0, 0}, {"the write is cut short", 20, 20}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Worked out before the export, while the name is still free; afterwards the same call
        // would give the next one. The second case thus expects Zarnix-Pattern2.mid, as the file
        // left by the first holds the plain name.
        const auto expectedFile = exportFolder().getNonexistentChildFile (PatternMidiFile::fileNamePrefix,
                                                                          PatternMidiFile::fileExtension, false);
        {
            // The inner block lifts the limit again before anything is checked.
            const ScopedFileSizeLimit limit (c.limit);
            EXPECT_EQ (writeExport (workedExample(), octaveZero).getFullPathName(), "");
        }
        EXPECT_EQ (expectedFile.getSize(), c.leftBytes);
    }

    // Once there is room again, exports work.
    EXPECT_TRUE (writeExport (workedExample(), octaveZero).existsAsFile());
}

// Names are chosen by what the destination holds, not by the name or content of the source:
// copying the same file twice gives two files.
TEST_F (ExportFolderTest, CopiesIntoAFolderContinueItsOwnSeries)
{
    const auto written = writeExport (workedExample(), octaveZero);
    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    const auto first = PatternMidiFile::copyIntoFolder (written, downloads);
    const auto second = PatternMidiFile::copyIntoFolder (written, downloads);
    EXPECT_EQ (first.getFullPathName(), downloads.getChildFile ("Zarnix-Pattern.mid").getFullPathName());
    EXPECT_EQ (second.getFullPathName(), downloads.getChildFile ("Zarnix-Pattern2.mid").getFullPathName());
    EXPECT_TRUE (first.hasIdenticalContentTo (written));
    EXPECT_TRUE (second.hasIdenticalContentTo (written));
    EXPECT_TRUE (written.existsAsFile()); // the temporary file stays
}

TEST_F (ExportFolderTest, ACopyCutShortByAFullDiskIsRemovedAndReported)
{
    // Exported before the limit is set; under it the export itself would fail and there would be
    // nothing to copy.
    const auto written = writeExport (workedExample(), octaveZero);
    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    {
        const ScopedFileSizeLimit limit (20);
        EXPECT_EQ (PatternMidiFile::copyIntoFolder (written, downloads).getFullPathName(), "");
    }
    // The 20 bytes that did fit must not stay in the user's folder as a file that looks like a
    // finished copy.
    EXPECT_FALSE (downloads.getChildFile ("Zarnix-Pattern.mid").exists());
    // A destination in which no file can be created, even by root, is reported by the same empty
    // path.
    EXPECT_EQ (PatternMidiFile::copyIntoFolder (written, juce::File ("/proc")).getFullPathName(), "");
}
