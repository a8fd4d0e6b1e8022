/*
 * Finds this process's browser helpers through /proc and deletes the folders named after one of
 * them. A caller takes runningHelperNames before and after it creates the view, gives both lists
 * to newHelperName, and passes the result to removeProfile once the helper has ended. Deletion
 * goes through isHelperName, so an empty or foreign name yields no folders.
 */
#include "BrowserHelperProfile.h"
#include "ProcFiles.h"

#include <cstring>
#include <string>

namespace BrowserHelperProfile
{
namespace
{
const char* const helperPrefix = "temp_";
const char* const helperSuffix = "_juce_linux_subprocess";

// The XDG variable when it holds an absolute path (the only form the XDG rules allow), else the usual folder under
// the home folder.
juce::File xdgFolder (const char* variable, const char* underHome)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (underHome);
}
} // namespace

bool isHelperName (const juce::String& name)
{
    if (!name.startsWith (helperPrefix) || !name.endsWith (helperSuffix))
        return false;
    // The prefix and suffix may share an underscore: "temp_juce_linux_subprocess" passes both
    // tests above, but its middle would run from 5 to 4, which is empty and so refused.
    const auto hex =
        name.substring ((int) std::strlen (helperPrefix), name.length() - (int) std::strlen (helperSuffix));
    return hex.isNotEmpty() && hex.length() <= 8 && hex.containsOnly ("0123456789abcdef");
}

juce::StringArray runningHelperNames()
{
    juce::StringArray names;
#if JUCE_LINUX || JUCE_BSD
    const auto self = juce::String ((int) getpid());
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile().getFullPathName();
        // Entries of /proc that are not processes, such as "self", read as 0 here.
        if (entry.getFile().getFileName().getIntValue() <= 0)
            continue;
        // Only direct children are kept. A process that ended since the listing gives an empty
        // text, hence fewer than two fields.
        const auto fields = procStatFields (juce::String (readProcFile (folder + "/stat")));
        if (fields.size() < 2 || fields[1] != self)
            continue;
        // The helper's command line: its own path, then the binary whose browser it runs.
        const auto commandLine = readProcFile (folder + "/cmdline");
        const auto firstEnd = commandLine.find ('\0');
        // Arguments end in a NUL; a zombie's command line is empty and is skipped here.
        if (firstEnd == std::string::npos)
            continue;
        const auto secondEnd = commandLine.find ('\0', firstEnd + 1);
        const auto helper = juce::File (juce::String::fromUTF8 (commandLine.data(), (int) firstEnd)).getFileName();
        const auto target = juce::String::fromUTF8 (
            commandLine.data() + firstEnd + 1,
            (int) ((secondEnd == std::string::npos ? commandLine.size() : secondEnd) - firstEnd - 1));
        if (isHelperName (helper) && target == binary)
            names.addIfNotAlreadyThere (helper);
    }
#endif
    return names;
}

juce::String newHelperName (const juce::StringArray& before, const juce::StringArray& after)
{
    juce::String found;
    for (const auto& name : after)
    {
        if (before.contains (name))
            continue;
        if (found.isNotEmpty())
            return {}; // more than one new helper: none of them can be told to be ours
        found = name;
    }
    // Still empty when no new helper appeared, which removeProfile accepts as nothing to do.
    return found;
}

juce::Array<juce::File> profileFolders (const juce::String& helperName)
{
    if (!isHelperName (helperName))
        return {};
    return {xdgFolder ("XDG_CACHE_HOME", ".cache").getChildFile (helperName),
            xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile (helperName)};
}

void removeProfile (const juce::String& helperName)
{
    for (const auto& folder : profileFolders (helperName))
        if (folder.isDirectory() && !folder.isSymbolicLink())
            folder.deleteRecursively (false);
}
} // namespace BrowserHelperProfile
