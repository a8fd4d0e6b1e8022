/*
 * Checks how the profile folders of the web view's helper process are recognised, located and
 * deleted. A helper is known by the shape of its name, picked out by comparing the names running
 * before and after a start, and then mapped to one cache folder and one data folder, which
 * removeProfile clears. The tests that work with paths point the environment variables into a
 * scratch folder before the first call, because the results are expected to follow the variables
 * as they stand at that moment.
 */
#include "editor/BrowserHelperProfile.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace BrowserHelperProfile;

TEST (BrowserHelperProfile, OnlyTheHelpersOwnNamesCount)
{
    // The middle part has to be one to eight lowercase hex digits, with nothing before or after
    // the full pattern. The rows with a slash matter because the name becomes part of a path that
    // gets deleted: a name holding ../ could lead out of the base folder.
    const struct
    {
        const char* name;
        bool isHelper;
    } cases[] = {
        {"temp_7cf3beea_juce_linux_subprocess", true},
        {"temp_5f8ebd1_juce_linux_subprocess", true},
        {"temp_0_juce_linux_subprocess", true},
        {"temp__juce_linux_subprocess", false},
        {"temp_7cf3beea0_juce_linux_subprocess", false}, // longer than a 32-bit number
        {"temp_7CF3BEEA_juce_linux_subprocess", false},
        {"temp_../x_juce_linux_subprocess", false},
        {"temp_7cf3beea_juce_linux_subprocess/..", false},
        {"temp_7cf3beea_juce_linux_subprocess.old", false},
        {"Zarnix", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isHelperName (c.name), c.isHelper) << c.name;
}

TEST (BrowserHelperProfile, TheNewHelperIsTheOneThatWasNotRunningBefore)
{
    const juce::StringArray none, one{"temp_1_juce_linux_subprocess"},
        two{"temp_1_juce_linux_subprocess", "temp_2_juce_linux_subprocess"},
        three{"temp_1_juce_linux_subprocess", "temp_2_juce_linux_subprocess", "temp_3_juce_linux_subprocess"};
    EXPECT_EQ (newHelperName (none, one), "temp_1_juce_linux_subprocess");
    EXPECT_EQ (newHelperName (one, two), "temp_2_juce_linux_subprocess");
    EXPECT_EQ (newHelperName (one, one), ""); // the browser did not start
    EXPECT_EQ (newHelperName (two, one), "");
    EXPECT_EQ (newHelperName (one, three), ""); // two new ones: neither can be told to be ours
    // This process runs no browser helper.
    EXPECT_EQ (runningHelperNames(), none);
}

TEST (BrowserHelperProfile, FindsTheFoldersWhereWebKitPutsThem)
{
    const ScopedTestFolder scratch;
    const auto home = scratch.folder.getChildFile ("home");
    const auto name = juce::String ("temp_7cf3beea_juce_linux_subprocess");
    ScopedEnvironment environment;
    environment.set ("HOME", home.getFullPathName());

    // With both variables unset the folders must come from HOME. The arrays compare in order, so
    // the cache folder has to come before the data folder.
    environment.unset ("XDG_CACHE_HOME");
    environment.unset ("XDG_DATA_HOME");
    EXPECT_EQ (profileFolders (name), juce::Array<juce::File> ({home.getChildFile (".cache/" + name),
                                                                home.getChildFile (".local/share/" + name)}));

    environment.set ("XDG_CACHE_HOME", scratch.folder.getChildFile ("cache").getFullPathName());
    environment.set ("XDG_DATA_HOME", "relative/data"); // not allowed by the XDG rules: the usual folder
    EXPECT_EQ (profileFolders (name), juce::Array<juce::File> ({scratch.folder.getChildFile ("cache/" + name),
                                                                home.getChildFile (".local/share/" + name)}));

    EXPECT_TRUE (profileFolders ("Zarnix").isEmpty());
    EXPECT_TRUE (profileFolders ("").isEmpty());
}

TEST (BrowserHelperProfile, RemovesTheProfileAndNothingElse)
{
    const ScopedTestFolder scratch;
    const auto cache = scratch.folder.getChildFile ("cache"), data = scratch.folder.getChildFile ("data");
    ScopedEnvironment environment;
    environment.set ("XDG_CACHE_HOME", cache.getFullPathName());
    environment.set ("XDG_DATA_HOME", data.getFullPathName());

    const juce::String ours = "temp_1a2b_juce_linux_subprocess", another = "temp_3c4d_juce_linux_subprocess";
    for (const auto& base : {cache, data})
        for (const auto& name : {ours, another})
            ASSERT_TRUE (base.getChildFile (name + "/WebKitCache/Version 17/salt").create());
    // A link in our helper's place is not followed.
    const auto keep = scratch.folder.getChildFile ("keep");
    ASSERT_TRUE (keep.getChildFile ("file").create());
    // The real folder has to go first, since symlink fails with EEXIST when something already
    // stands at the path.
    ASSERT_TRUE (cache.getChildFile (ours).deleteRecursively());
    ASSERT_EQ (symlink (keep.getFullPathName().toRawUTF8(), cache.getChildFile (ours).getFullPathName().toRawUTF8()),
               0);

    removeProfile (ours);
    EXPECT_FALSE (data.getChildFile (ours).exists());
    EXPECT_TRUE (keep.getChildFile ("file").existsAsFile());
    for (const auto& base : {cache, data})
        EXPECT_TRUE (base.getChildFile (another + "/WebKitCache/Version 17/salt").existsAsFile());

    // Joined to a base folder, an empty name gives the base itself and .. gives its parent, so
    // accepting either would delete far more than one profile.
    removeProfile ("");
    removeProfile ("..");
    EXPECT_TRUE (cache.isDirectory());
    EXPECT_TRUE (data.isDirectory());
}
