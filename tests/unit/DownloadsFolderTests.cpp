/*
 * Checks how findDownloadsFolder() picks a folder from HOME, XDG_CONFIG_HOME and the
 * XDG_DOWNLOAD_DIR entry of user-dirs.dirs. The fixture points HOME at a scratch folder, and the
 * tests write config files there before calling the function, which takes its input from the
 * environment and the disk. A table covers the entry's syntax; separate tests cover where the
 * config file is looked up and what happens when the folder cannot be created.
 */
#include "editor/DownloadsFolder.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** A home of its own, with the user-dirs file in its ~/.config unless the test moves the config folder. */
struct DownloadsFolderTest : ::testing::Test
{
    // XDG_CONFIG_HOME is unset because a value inherited from the session would turn the lookup
    // away from the scratch home's .config.
    DownloadsFolderTest()
    {
        home.createDirectory();
        environment.set ("HOME", home.getFullPathName());
        environment.unset ("XDG_CONFIG_HOME");
    }

    // Replaces an earlier file in the same folder. A failed ASSERT returns from this helper only,
    // so the calling test carries on.
    void writeUserDirs (const juce::File& configFolder, const juce::String& text)
    {
        ASSERT_TRUE (configFolder.createDirectory());
        ASSERT_TRUE (configFolder.getChildFile ("user-dirs.dirs").replaceWithText (text));
    }

    ScopedTestFolder scratch;
    // Initialised from scratch, so it must stay declared after it.
    const juce::File home = scratch.folder.getChildFile ("home");
    ScopedEnvironment environment;
};
} // namespace

TEST_F (DownloadsFolderTest, FollowsTheUserDirsFileAndFallsBackToDownloadsInTheHome)
{
    const auto elsewhere = scratch.folder.getChildFile ("elsewhere/dl").getFullPathName();
    // Ordinary literals pass through two layers of escaping: \\\"Files\\\" here is \"Files\" in
    // the file and "Files" in the folder's name. Raw literals reach the file exactly as written.
    const struct
    {
        const char* name;
        juce::String userDirs; // empty: no file at all
        juce::String expected; // relative to the home, or absolute
    } cases[] = {
        {"no user-dirs file", {}, "Downloads"},
        {"an entry under $HOME", "XDG_DOWNLOAD_DIR=\"$HOME/Transfers\"\n", "Transfers"},
        {"an absolute entry", "XDG_DOWNLOAD_DIR=\"" + elsewhere + "\"\n", elsewhere},
        {"a relative entry", "XDG_DOWNLOAD_DIR=\"Transfers\"\n", "Downloads"},
        {"a missing entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Downloads"},
        {"a commented entry", "# XDG_DOWNLOAD_DIR=\"$HOME/Transfers\"\n", "Downloads"},
        {"a longer key", "XDG_DOWNLOAD_DIRS=\"$HOME/Transfers\"\n", "Downloads"},
        {"an entry among others, indented",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR = \"$HOME/In\"\n",
         "In"},
        {"the last entry wins", "XDG_DOWNLOAD_DIR=\"$HOME/First\"\nXDG_DOWNLOAD_DIR=\"$HOME/Second\"\n", "Second"},
        {"shell escapes", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\" \\\\ more\"\n", "My \"Files\" \\ more"},
        // Within double quotes a backslash escapes only $, `, " and itself; before anything else it stays. (These
        // files end without a newline, as one may.)
        {"a backslash before a letter stays", R"(XDG_DOWNLOAD_DIR="$HOME/a\b")", R"(a\b)"},
        {"a backslash before n stays", R"(XDG_DOWNLOAD_DIR="$HOME/a\nb")", R"(a\nb)"},
        {"a backslash before a space stays", R"(XDG_DOWNLOAD_DIR="$HOME/a\ b")", R"(a\ b)"},
        {"a trailing escaped backslash", R"(XDG_DOWNLOAD_DIR="$HOME/a\\")", R"(a\)"},
        {"every escape of double quotes", R"(XDG_DOWNLOAD_DIR="$HOME/a\`b\$c\\d\"e")", R"(a`b$c\d"e)"},
        {"an escaped $HOME is no variable", R"(XDG_DOWNLOAD_DIR="\$HOME/Transfers")", "Downloads"},
        {"outside quotes a backslash escapes any character", R"(XDG_DOWNLOAD_DIR=$HOME/a\b)", "ab"},
        {"no quotes", "XDG_DOWNLOAD_DIR=$HOME/Plain\n", "Plain"},
        {"the home itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "."},
        {"$HOME only as a whole word", "XDG_DOWNLOAD_DIR=\"$HOMER/Transfers\"\n", "Downloads"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto configFolder = home.getChildFile (".config");
        // The cases share one home, so the previous case's file has to go; otherwise a case
        // without a file would read it.
        configFolder.deleteRecursively();
        if (c.userDirs.isNotEmpty())
            writeUserDirs (configFolder, c.userDirs);

        // getChildFile returns an absolute path unchanged and resolves "." to the home itself.
        const auto expected = home.getChildFile (c.expected);
        // Many cases expect the same Downloads folder, so it is removed first to show that the
        // call creates it. The home is spared, as it holds the config file just written.
        if (expected != home)
            expected.deleteRecursively();

        const auto found = findDownloadsFolder();
        EXPECT_EQ (found.getFullPathName(), expected.getFullPathName());
        EXPECT_TRUE (found.isDirectory()); // created when missing
    }
}

TEST_F (DownloadsFolderTest, ReadsTheUserDirsFileWhereXdgConfigHomeSaysWhenAbsolute)
{
    const auto config = scratch.folder.getChildFile ("config");
    writeUserDirs (config, "XDG_DOWNLOAD_DIR=\"$HOME/FromXdgConfig\"\n");
    writeUserDirs (home.getChildFile (".config"), "XDG_DOWNLOAD_DIR=\"$HOME/FromDotConfig\"\n");

    environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
    EXPECT_EQ (findDownloadsFolder().getFullPathName(), home.getChildFile ("FromXdgConfig").getFullPathName());

    // A relative value is ignored, so the lookup returns to .config in the home.
    environment.set ("XDG_CONFIG_HOME", "config");
    EXPECT_EQ (findDownloadsFolder().getFullPathName(), home.getChildFile ("FromDotConfig").getFullPathName());

    // Set but empty counts as not set.
    environment.set ("XDG_CONFIG_HOME", "");
    EXPECT_EQ (findDownloadsFolder().getFullPathName(), home.getChildFile ("FromDotConfig").getFullPathName());
}

TEST_F (DownloadsFolderTest, GivesTheEmptyFileWhenTheFolderCannotBeMade)
{
    // A plain file occupies the name, so no directory can be created there.
    ASSERT_TRUE (home.getChildFile ("Downloads").replaceWithText ("a file where the folder should be"));
    EXPECT_EQ (findDownloadsFolder().getFullPathName(), "");

    // /proc accepts no new directories, and Downloads is still taken by the file above.
    writeUserDirs (home.getChildFile (".config"), "XDG_DOWNLOAD_DIR=\"/proc/Zarnix-Downloads\"\n");
    EXPECT_EQ (findDownloadsFolder().getFullPathName(), "");
}
