/*
 * Checks the MIDI export by the notification text the page receives, by the files left on disk
 * and, for drags, by the path the editor holds. Each test opens the editor, has the page emit an
 * event, then waits in nextNotifications for the outcome. That wait advances the fixture's count
 * of notifications seen, so every emitted event must be followed by one look before the next is
 * sent. Folder contents persist between events of a test, which the two-save test relies on and
 * the table-driven tests undo.
 */
#include "MidiExportSession.h"

// The MIDI export from the page of a real editor window: the page's "midiSave" and "midiDrag" reach the handlers,
// which write into the temporary folder and Downloads of a test home, and their outcome reaches the page.

using namespace MidiExportFixtures;

TEST_F (MidiExportSession, TwoSavesMakeTwoFilesInEachFolderAndReportWhere)
{
    // A 32-step pattern cut to 16 by the parameter, played an octave up: the files hold only the first half.
    onMessageThread (
        [this]
        {
            // Note 36 on step 0 should come out as 36 + 12 = 48. The 48 on step 20 lies past the
            // 16-step cut; if it leaked through, it would appear as 60.
            processor->setPattern (patternOf ({{0, note (36)}, {20, note (48)}}, 32));
            setPlainValue (*processor, ParameterIds::patternLength, 0.0f);
            setPlainValue (*processor, ParameterIds::octave, octaveUp);
        });
    open();

    // The second pass finds the first pass's file still there, hence the number in the expected
    // name.
    for (const char* name : {"Zarnix-Pattern.mid", "Zarnix-Pattern2.mid"})
    {
        SCOPED_TRACE (name);
        emitFromPage ("midiSave");
        EXPECT_EQ (nextNotifications(),
                   "MIDI saved: " + downloads().getChildFile (name).getFullPathName() + " | no error");
    }

    // Listed in the order fileNames sorts them: '.' comes before '2'. Comparing the joined names
    // also catches a stray extra file.
    const juce::StringArray expectedNames{"Zarnix-Pattern.mid", "Zarnix-Pattern2.mid"};
    EXPECT_EQ (fileNames (exportFolder()).joinIntoString (", "), expectedNames.joinIntoString (", "));
    EXPECT_EQ (fileNames (downloads()).joinIntoString (", "), expectedNames.joinIntoString (", "));
    for (const auto& name : expectedNames)
    {
        SCOPED_TRACE (name);
        const auto saved = downloads().getChildFile (name);
        EXPECT_TRUE (saved.hasIdenticalContentTo (exportFolder().getChildFile (name)));
        juce::String error;
        const auto events = readWithIndependentReader (saved, error);
        EXPECT_TRUE (events.contains ("0 note_on ch0 48 102")) << events.joinIntoString ("\n") << error;
        // The note counts twice, on and off: 1 + 1 + 1 + 2 + 1 = 6. A second note would make it 8.
        EXPECT_EQ (events.size(), 6) << events.joinIntoString ("\n"); // header, tempo, metre, one note, end
    }
}

TEST_F (MidiExportSession, EveryFailureIsReportedOnce)
{
    // /proc serves as a folder that exists but takes no new entries, even from root, so these
    // cases don't depend on file permissions.
    const struct
    {
        const char* name;
        std::function<void (MidiExportSession&)> arrange;
        const char* eventId;
        const char* message;
    } cases[] = {
        {"no export folder under either name",
         [] (MidiExportSession& s)
         {
             // Both names must be blocked, since an export moves to the second when the first is
             // taken.
             s.exportFolder().replaceWithText ("in the way");
             s.fallbackExportFolder().replaceWithText ("in the way");
         },
         "midiSave", "Could not create the MIDI file"},
        {"a temporary folder that takes no folders",
         [] (MidiExportSession& s) { s.environment->set ("TMPDIR", "/proc"); }, "midiSave",
         "Could not create the MIDI file"},
        {"Downloads is a file", [] (MidiExportSession& s) { s.downloads().replaceWithText ("in the way"); }, "midiSave",
         "Could not access your Downloads folder"},
        {"Downloads takes no files", [] (MidiExportSession& s) { s.writeUserDirs ("XDG_DOWNLOAD_DIR=\"/proc\"\n"); },
         "midiSave", "Could not save MIDI to Downloads"},
        {"a drag whose file cannot be written",
         [] (MidiExportSession& s)
         {
             s.exportFolder().replaceWithText ("in the way");
             s.fallbackExportFolder().replaceWithText ("in the way");
         },
         "midiDrag", "Could not create the MIDI file"},
    };

    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        onMessageThread (
            [this, &c]
            {
                // Undoes the case that points TMPDIR at /proc. The editor is already open, so the
                // cases rely on folders being looked up at each export.
                environment->set ("TMPDIR", temporaryFolder.getFullPathName());
                for (const auto& folder : {exportFolder(), fallbackExportFolder()})
                {
                    folder.deleteRecursively (false);
                    folder.deleteFile();
                }
                downloads().deleteRecursively (false);
                home.getChildFile (".config").deleteRecursively (false);
                c.arrange (*this);
            });
        emitFromPage (c.eventId);
        // A second report from the same handler would add a line and fail the comparison.
        EXPECT_EQ (nextNotifications(), juce::String (c.message) + " | error");
    }

    // The failed drag replaced the file of the drag before it, with nothing.
    EXPECT_EQ (onMessageThread ([this] { return EditorInspector::dragMidiFile (editor()).getFullPathName(); }), "");
}

TEST_F (MidiExportSession, AUserDirsEntryThatCannotBeUsedSavesIntoDownloadsInTheHome)
{
    const struct
    {
        const char* name;
        const char* userDirs;
    } cases[] = {
        {"relative", "XDG_DOWNLOAD_DIR=\"Transfers\"\n"},
        {"missing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n"},
    };

    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        onMessageThread (
            [this, &c]
            {
                // Frees the plain file name for the next case. The export folder keeps its earlier
                // file, so the name expected here depends on Downloads alone.
                downloads().deleteRecursively (false);
                writeUserDirs (c.userDirs);
            });
        emitFromPage ("midiSave");
        EXPECT_EQ (nextNotifications(),
                   "MIDI saved: " + downloads().getChildFile ("Zarnix-Pattern.mid").getFullPathName() + " | no error");
    }
}

TEST_F (MidiExportSession, AnEntryOfTheUserDirsFileIsWhereTheFileGoes)
{
    open();
    // Nothing here creates this folder, so the save has to.
    const auto elsewhere = scratch.folder.getChildFile ("elsewhere");
    onMessageThread ([&] { writeUserDirs ("XDG_DOWNLOAD_DIR=\"" + elsewhere.getFullPathName() + "\"\n"); });
    emitFromPage ("midiSave");
    EXPECT_EQ (nextNotifications(),
               "MIDI saved: " + elsewhere.getChildFile ("Zarnix-Pattern.mid").getFullPathName() + " | no error");
    // The home's Downloads must not even be created as a side effect.
    EXPECT_FALSE (downloads().exists());
}
