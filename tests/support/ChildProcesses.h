#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/types.h>
#include <unistd.h>

/** The bytes of a file under /proc, which reports a size of 0 and so must be read to its end. */
inline std::string readProcFile (const juce::String& path)
{
    std::ifstream in (path.toStdString(), std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

/** The processes that this one started and that are still running, whose command line holds the given text: the
    browser views' child processes. Zombies (exited, not yet reaped) do not count. */
inline juce::Array<pid_t> runningChildProcesses (const juce::String& commandLinePart)
{
    juce::Array<pid_t> found;
    const auto self = (pid_t) getpid();
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto folder = entry.getFile().getFullPathName();
        // "pid (name) state ppid ...": the name may hold spaces, so read from the last parenthesis.
        const auto stat = juce::String (readProcFile (folder + "/stat"));
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() < 2 || fields[0] == "Z" || fields[1].getIntValue() != self)
            continue;
        auto commandLine = readProcFile (folder + "/cmdline");
        std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
        if (juce::String (commandLine).contains (commandLinePart))
            found.add ((pid_t) pid);
    }
    return found;
}

/** Resident memory of a process in bytes, 0 when it is gone. */
inline juce::int64 residentBytes (pid_t pid)
{
    const auto status = juce::String (readProcFile ("/proc/" + juce::String (pid) + "/status"));
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}
