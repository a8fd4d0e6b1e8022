/*
 * Exports a pattern through writeExport and PatternMidiFile while links, loose permissions,
 * foreign owners or a second process stand in the way, then checks the returned path, the status
 * of what lies there and the listing of each folder. The fixture points TMPDIR at a scratch
 * folder, so a test arranges exportFolder() and fallbackExportFolder() first and exports
 * afterwards. For exports from other processes, ExportRunner starts a separate program and steers
 * it with two marker files: wait until it is ready, let it go, then collect its report. Expected
 * contents are serialised in memory and compared byte by byte.
 */
#include "ExportFolderTest.h"

#include <chrono>
#include <set>
#include <thread>

#include <sys/types.h>

// The export's temporary folder on a machine shared by several users and programs: what is there already (links,
// folders of others, folders open to others) is never written through, and nobody else can read or swap a file.

using namespace MidiExportFixtures;

namespace
{
// chown takes a bare number, so no account with this id has to exist. The id also shows up in a
// folder name: this user's fallback is Zarnix-MIDI-65534.
constexpr uid_t otherUser = 65534; // nobody

// The mask belongs to the whole process, so it has to be put back even when an ASSERT leaves the
// test body early; the destructor sees to that.
struct ScopedUmask
{
    // umask sets the new mask and returns the old one, so a single call both saves and changes it.
    explicit ScopedUmask (mode_t mask) : previous (umask (mask)) {}
    ~ScopedUmask() { umask (previous); }
    const mode_t previous;
};

// Serialises in memory, so the expected bytes pass through none of the file handling under test.
juce::MemoryBlock bytesOf (const juce::MidiFile& midiFile)
{
    juce::MemoryOutputStream stream;
    midiFile.writeTo (stream);
    return stream.getMemoryBlock();
}

/** The bytes that the export runner writes for its one-note pattern. */
juce::MemoryBlock runnerBytes (int noteNumber)
{
    // The note sits at step 0 with the octave at zero, so the number given here is the pitch that
    // ends up in the file.
    return bytesOf (
        PatternMidiFile::makeMidiFile (makeMidiNoteSpans (patternOf ({{0, note (noteNumber)}}), octaveZero)));
}

// Lists each entry, links and dangling links included, because the iterator does not open what it
// finds. A folder that does not exist throws, which fails the test rather than reading as empty.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        names.add (entry.path().filename().string());
    // The iterator's order is unspecified; sorting makes joined names comparable.
    names.sort (false);
    return names;
}

/** The export runner started with the given arguments after the report file; waits for it to be ready. */
struct ExportRunner
{
    ExportRunner (const juce::File& runner, const juce::File& reportFile, juce::StringArray arguments)
        : report (reportFile)
    {
        // Both insertions go to the front, so the last one ends up first: runner, report file,
        // then the caller's arguments.
        arguments.insert (0, report.getFullPathName());
        arguments.insert (0, runner.getFullPathName());
        // Only the error stream is captured, for the failure message; results come back through
        // the report file.
        started = process.start (arguments, juce::ChildProcess::wantStdErr);
    }

    // Polls for the marker file next to the report, for at most 60 s. It gives up early when the
    // process has ended, so a runner that fails at its start does not cost the full minute.
    bool waitUntilReady() const
    {
        const auto ready = report.getSiblingFile (report.getFileName() + ".ready");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (!ready.exists())
        {
            if (std::chrono::steady_clock::now() > deadline || !process.isRunning())
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    // The mere presence of this empty file is the signal. It is separate from the waiting so that
    // several runners can all be ready before the first is released.
    void go() const { report.getSiblingFile (report.getFileName() + ".go").create(); }

    /** One {temporary file, copy} pair per export; empty when the runner failed, with its output in the error. */
    std::vector<std::pair<juce::String, juce::String>> finish (juce::String& error)
    {
        // Reading comes before waiting: it goes on until the process closes its stream, whereas a
        // process blocked on a full pipe would never finish. The exit code counts only once the
        // process has ended.
        const auto output = process.readAllProcessOutput();
        if (!process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
        {
            error = "the runner failed (" + juce::String (process.getExitCode()) + "): " + output;
            return {};
        }
        std::vector<std::pair<juce::String, juce::String>> exports;
        // Each line is a path, a tab and the path of the copy. Without trimEnd the final line
        // break would add a pair of empty strings. If the trimming also takes the tab of a last
        // line with no copy, the split still gives the first path and an empty second one.
        for (const auto& line : juce::StringArray::fromLines (report.loadFileAsString().trimEnd()))
            exports.emplace_back (line.upToFirstOccurrenceOf ("\t", false, false),
                                  line.fromFirstOccurrenceOf ("\t", false, false));
        return exports;
    }

    const juce::File report;
    juce::ChildProcess process;
    // False when the program could not be launched; the tests check it before they wait.
    bool started = false;
};
} // namespace

// The folder is made in the first pass, under mask 0, where nothing is taken off the mode asked
// for; 0700 must therefore come from the export itself. The later passes find the folder and add
// the next file of the series to it.
TEST_F (ExportFolderTest, TheFolderAndItsFilesAreForTheUserAlone)
{
    for (const mode_t mask : {0000u, 0022u, 0077u})
    {
        SCOPED_TRACE ("umask 0" + juce::String::toHexString ((int) mask)); // octal digits below 8 read alike
        const ScopedUmask umaskForTheExport (mask);
        const auto file = writeExport (workedExample(), octaveZero);
        ASSERT_EQ (file.getParentDirectory().getFullPathName(), exportFolder().getFullPathName());
        EXPECT_EQ (permissionsOf (exportFolder()), "0700");
        EXPECT_EQ (permissionsOf (file), "0600");
        EXPECT_EQ (linkStatus (file).st_uid, geteuid());
    }
}

// The table pins the rule: a write bit for the group (020) or for others (002) rules the folder
// out, sticky bit or not, and its mode stays as it was. Mere read and search bits do not: 0755 has
// neither write bit, so the folder is used and tightened to 0700.
TEST_F (ExportFolderTest, AFolderOpenToOthersIsLeftAloneAndTheUsersOwnNameTakesItsPlace)
{
    const struct
    {
        const char* name;
        mode_t mode;
        bool used; // else the export goes into the folder with the user's id
        const char* modeAfter;
    } cases[] = {
        {"open to everyone", 0777, false, "0777"},
        {"open to the group", 0770, false, "0770"},
        {"open to everyone, sticky as /tmp", 01777, false, "1777"},
        {"written into by the group only", 0720, false, "0720"},
        {"written into by others only", 0702, false, "0702"},
        {"readable by others, as earlier exports made it, is closed to them", 0755, true, "0700"},
        {"already for the user alone", 0700, true, "0700"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both candidates are cleared so that every case starts the series at its first name and
        // inherits no mode from the case before.
        removeWhateverIsAt (exportFolder());
        removeWhateverIsAt (fallbackExportFolder());
        ASSERT_TRUE (exportFolder().createDirectory());
        // The mode is set by a call of its own because the umask would cut bits from one given at
        // creation, while chmod applies it whole.
        ASSERT_EQ (chmod (exportFolder().getFullPathName().toRawUTF8(), c.mode), 0);

        const auto file = writeExport (workedExample(), octaveZero);
        const auto expectedFolder = c.used ? exportFolder() : fallbackExportFolder();
        EXPECT_EQ (file.getFullPathName(), expectedFolder.getChildFile ("Zarnix-Pattern.mid").getFullPathName());
        EXPECT_EQ (permissionsOf (exportFolder()), c.modeAfter);
        EXPECT_EQ (permissionsOf (expectedFolder), "0700");
        if (!c.used)
        {
            // A refused folder must not have been tried first: not even an empty file may be left
            // in it.
            EXPECT_EQ (namesIn (exportFolder()).size(), 0);
        }
    }
}

// The existing target belongs to the user and has mode 0700, so it would pass every check on owner
// and mode; only its being reached through a link may rule it out.
TEST_F (ExportFolderTest, ALinkAtTheFolderIsNeverFollowed)
{
    const auto target = scratch.folder.getChildFile ("target");
    const struct
    {
        const char* name;
        bool targetExists;
    } cases[] = {{"a dangling link", false}, {"a link to a folder of the user's alone", true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removing the link leaves its target standing, so the target is cleared separately;
        // otherwise it could outlive its case and a dangling link would no longer dangle.
        for (const auto& file : {exportFolder(), fallbackExportFolder(), target})
            removeWhateverIsAt (file);
        if (c.targetExists)
        {
            ASSERT_TRUE (target.createDirectory());
            ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0700), 0);
        }
        // The object is what the link points to and the argument is where the link is made, here
        // at the export folder's name.
        ASSERT_TRUE (target.createSymbolicLink (exportFolder(), false));

        EXPECT_EQ (writeExport (workedExample(), octaveZero).getFullPathName(),
                   fallbackExportFolder().getChildFile ("Zarnix-Pattern.mid").getFullPathName());
        EXPECT_TRUE (exportFolder().isSymbolicLink());
        // For the dangling link this shows that no folder was created through it at the far end.
        EXPECT_EQ (target.exists(), c.targetExists);
        if (c.targetExists)
        {
            EXPECT_EQ (namesIn (target).size(), 0);
        }
    }
}

// A dangling link is the harder case: a check that follows links finds nothing there and takes the
// name for free, and opening it for writing would then create home/victim.mid. The name has to
// count as taken because of the link itself.
TEST_F (ExportFolderTest, ALinkAtAFileNameIsPassedOverInBothFolders)
{
    // Links at the first two names of the series: one dangling into the home, one to a file that must stay.
    const auto victim = scratch.folder.getChildFile ("home/victim.mid");
    const auto kept = scratch.folder.getChildFile ("home/kept.mid");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("keep"));

    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());
    ASSERT_TRUE (exportFolder().createDirectory());
    // Without this a umask such as 0002 would leave the folder at 0775, writable by the group, and
    // the export would go to the fallback instead.
    ASSERT_EQ (chmod (exportFolder().getFullPathName().toRawUTF8(), 0700), 0);
    for (const auto& folder : {exportFolder(), downloads})
    {
        ASSERT_TRUE (victim.createSymbolicLink (folder.getChildFile ("Zarnix-Pattern.mid"), false));
        ASSERT_TRUE (kept.createSymbolicLink (folder.getChildFile ("Zarnix-Pattern2.mid"), false));
    }

    const auto written = writeExport (workedExample(), octaveZero);
    EXPECT_EQ (written.getFullPathName(), exportFolder().getChildFile ("Zarnix-Pattern3.mid").getFullPathName());
    // The copy looks for a free name in its own destination; it is the third here because
    // Downloads holds the same two links.
    const auto copy = PatternMidiFile::copyIntoFolder (written, downloads);
    EXPECT_EQ (copy.getFullPathName(), downloads.getChildFile ("Zarnix-Pattern3.mid").getFullPathName());
    EXPECT_TRUE (copy.hasIdenticalContentTo (written));

    EXPECT_FALSE (victim.exists());
    EXPECT_EQ (kept.loadFileAsString(), "keep");
    for (const auto& folder : {exportFolder(), downloads})
        for (const auto* name : {"Zarnix-Pattern.mid", "Zarnix-Pattern2.mid"})
            EXPECT_TRUE (folder.getChildFile (name).isSymbolicLink()) << folder.getChildFile (name).getFullPathName();

    // A link handed over as the file to copy is not read through either.
    EXPECT_EQ (PatternMidiFile::copyIntoFolder (exportFolder().getChildFile ("Zarnix-Pattern2.mid"), downloads)
                   .getFullPathName(),
               "");
    // Two links and one copy: the refused copy left nothing behind.
    EXPECT_EQ (namesIn (downloads).size(), 3);
}

// The copy does not take over the 0600 of its source. It gets what any new file of the user would:
// 0666 less the umask, so 0027 gives 0640 and 0002 gives 0664. Earlier copies stay, and each case
// gets the next name.
TEST_F (ExportFolderTest, ACopyInDownloadsHasTheUsersUsualPermissions)
{
    const auto written = writeExport (workedExample(), octaveZero);
    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    const struct
    {
        mode_t mask;
        const char* expected;
    } cases[] = {{0022, "0644"}, {0027, "0640"}, {0002, "0664"}, {0077, "0600"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        const ScopedUmask umaskForTheCopy (c.mask);
        const auto copy = PatternMidiFile::copyIntoFolder (written, downloads);
        ASSERT_TRUE (copy.existsAsFile());
        EXPECT_EQ (permissionsOf (copy), c.expected);
    }
    EXPECT_EQ (permissionsOf (written), "0600");
}

// Both runners inherit the same TMPDIR and copy into the same Downloads, so they compete for every
// name in both series. Distinct names, exact contents and the final number of files together show
// that no name was handed out twice.
TEST_F (ExportFolderTest, TwoProgramsExportingAtTheSameMomentNeverShareAFile)
{
    // Each exports its own pattern, so a file that one program replaced under the other shows in its bytes.
    constexpr int exportsEach = 300;
    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());
    const int notes[] = {36, 48};

    std::vector<std::unique_ptr<ExportRunner>> runners;
    // The arguments are the number of exports, the note and the folder for the copies. The runners
    // are held by pointer because a ChildProcess cannot be copied into the vector.
    for (const int noteNumber : notes)
        runners.push_back (std::make_unique<ExportRunner> (
            juce::File (ZARNIX_MIDI_EXPORT_RUNNER), scratch.folder.getChildFile ("report-" + juce::String (noteNumber)),
            juce::StringArray{juce::String (exportsEach), juce::String (noteNumber), downloads.getFullPathName()}));
    // All are ready before the first is released, so differing start-up times do not keep the two
    // series of exports apart.
    for (const auto& runner : runners)
        ASSERT_TRUE (runner->started && runner->waitUntilReady());
    for (const auto& runner : runners)
        runner->go();

    // Declared outside the loop, so a path reported by both runners fails on insertion just as one
    // reported twice by the same runner does.
    std::set<juce::String> temporaryFiles, copies;
    for (size_t r = 0; r < runners.size(); ++r)
    {
        SCOPED_TRACE ("note " + juce::String (notes[r]));
        juce::String error;
        const auto exports = runners[r]->finish (error);
        ASSERT_EQ ((int) exports.size(), exportsEach) << error;

        const auto expected = runnerBytes (notes[r]);
        for (const auto& [temporary, copy] : exports)
        {
            ASSERT_TRUE (temporaryFiles.insert (temporary).second) << temporary << " was reported twice";
            ASSERT_TRUE (copies.insert (copy).second) << copy << " was reported twice";
            for (const auto& path : {temporary, copy})
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (juce::File (path).loadFileAsData (bytes)) << path;
                ASSERT_EQ (bytes, expected) << path << " holds another program's pattern or is cut short";
            }
        }

        juce::String readerError;
        // The expected bytes come from the same code as the export, so one file per runner also
        // goes through a reader that does not share it. Velocity 0.8 arrives as 102, from 0.8 *
        // 127 = 101.6.
        const auto events = readWithIndependentReader (juce::File (exports.back().second), readerError);
        EXPECT_TRUE (events.contains ("0 note_on ch0 " + juce::String (notes[r]) + " 102"))
            << events.joinIntoString ("\n") << readerError;
    }

    // Nothing else was made in either folder: no stray or half-made file.
    EXPECT_EQ (namesIn (exportFolder()).size(), 2 * exportsEach);
    EXPECT_EQ (namesIn (downloads).size(), 2 * exportsEach);
}

// Root may write into any of these folders whatever their mode, so an export that lands in the
// fallback shows that the owner was checked, not that a write was denied. The second half swaps
// the roles: the other user meets a folder that this user made.
TEST_F (ExportFolderTest, AnotherUsersFolderOrFileIsNeverUsedNeedsRootForASecondUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user's folders are made only by root (chown); this part runs in CI, as root";

    const auto home = scratch.folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const auto victim = home.getChildFile ("victim.mid");

    const struct
    {
        const char* name;
        mode_t mode;
        bool withPlantedLink;
    } cases[] = {
        {"a folder of another user, closed to others", 0700, false},
        {"a folder of another user, open to everyone, with a link planted at the first name", 0777, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& file : {exportFolder(), fallbackExportFolder()})
            removeWhateverIsAt (file);
        ASSERT_TRUE (exportFolder().createDirectory());
        const auto planted = exportFolder().getChildFile ("Zarnix-Pattern.mid");
        if (c.withPlantedLink)
        {
            ASSERT_TRUE (victim.createSymbolicLink (planted, false));
            // lchown changes the link itself; chown would follow it and fail, as its target does
            // not exist.
            ASSERT_EQ (lchown (planted.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
        }
        ASSERT_EQ (chown (exportFolder().getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
        ASSERT_EQ (chmod (exportFolder().getFullPathName().toRawUTF8(), c.mode), 0);

        const auto written = writeExport (workedExample(), octaveZero);
        EXPECT_EQ (written.getFullPathName(),
                   fallbackExportFolder().getChildFile ("Zarnix-Pattern.mid").getFullPathName());
        EXPECT_FALSE (victim.exists());
        // Only the planted link may be there, or nothing at all.
        EXPECT_EQ (namesIn (exportFolder()).size(), c.withPlantedLink ? 1 : 0);
    }

    // The way round that once made every later export fail: this user exported first, then the other user
    // exports into the same shared temporary folder.
    const auto shared = scratch.folder.getChildFile ("shared-tmp");
    ASSERT_TRUE (shared.createDirectory());
    // As with /tmp, any user may create entries here but not remove those of others. The other
    // user needs this to make a folder and a report.
    ASSERT_EQ (chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
    // The runner started below inherits this value. From here on exportFolder() still names the
    // scratch folder's own, so paths are built from shared instead.
    environment.set ("TMPDIR", shared.getFullPathName());
    const auto ours = writeExport (workedExample(), octaveZero);
    ASSERT_EQ (ours.getFullPathName(), shared.getChildFile ("Zarnix-MIDI/Zarnix-Pattern.mid").getFullPathName());

    // A copy of the runner where the other user may start it, whatever the build folder lets others do.
    const auto runner = shared.getChildFile ("runner");
    ASSERT_TRUE (juce::File (ZARNIX_MIDI_EXPORT_RUNNER).copyFileTo (runner));
    ASSERT_EQ (chmod (runner.getFullPathName().toRawUTF8(), 0755), 0);
    // Two exports of note 48, with a dash where the other test passes a folder for the copies;
    // only the first path of each pair is read below.
    ExportRunner other (runner, shared.getChildFile ("report"),
                        {"2", "48", "-", "--as-user", juce::String ((int) otherUser)});
    ASSERT_TRUE (other.started && other.waitUntilReady());
    other.go();
    juce::String error;
    const auto exports = other.finish (error);
    ASSERT_EQ (exports.size(), 2u) << error;
    // The usual name is held by this user's folder, so the other user's exports go to the name
    // with their own id, where the series starts afresh.
    const auto otherFolder = shared.getChildFile ("Zarnix-MIDI-" + juce::String ((int) otherUser));
    for (const auto& [index, name] : {std::pair{0, "Zarnix-Pattern.mid"}, std::pair{1, "Zarnix-Pattern2.mid"}})
    {
        const auto file = otherFolder.getChildFile (name);
        EXPECT_EQ (exports[(size_t) index].first, file.getFullPathName());
        EXPECT_EQ (linkStatus (file).st_uid, otherUser);
        EXPECT_EQ (permissionsOf (file), "0600");
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes) && bytes == runnerBytes (48));
    }
    EXPECT_EQ (permissionsOf (otherFolder), "0700");
    // The other user's exports added nothing to this user's folder.
    EXPECT_EQ (namesIn (ours.getParentDirectory()).joinIntoString (", "), "Zarnix-Pattern.mid");

    // A file of the other user handed over to be copied is not read: it could have been swapped in.
    const auto downloads = scratch.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());
    // Root could read this file despite its 0600, so the empty path comes from the check of the
    // owner.
    EXPECT_EQ (
        PatternMidiFile::copyIntoFolder (otherFolder.getChildFile ("Zarnix-Pattern.mid"), downloads).getFullPathName(),
        "");
    EXPECT_EQ (namesIn (downloads).size(), 0);
}
