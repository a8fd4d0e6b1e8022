#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

/** The bytes of a file under /proc, which reports a size of 0 and so must be read to its end. A process that ends
    while it is read fails the read (ESRCH); what was read so far is returned, never an exception. */
inline std::string readProcFile (const juce::String& path)
{
    std::string bytes;
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char chunk[4096];
    for (;;)
    {
        const auto got = ::read (fd, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append (chunk, (size_t) got);
    }
    ::close (fd);
    return bytes;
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

/** A "Name: value kB" figure of a file under /proc/<pid>, in bytes; 0 when the process is gone. */
inline juce::int64 procMemoryFigure (pid_t pid, const char* file, const char* name)
{
    const auto text = juce::String (readProcFile ("/proc/" + juce::String (pid) + "/" + file));
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith (juce::String (name) + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

struct TreeMemory
{
    juce::int64 resident = 0;     // each process's own resident set: shared pages count once per process
    juce::int64 proportional = 0; // shared pages split among the processes that map them
    int processes = 0;
};

/** Every running process with its parent. */
inline std::map<pid_t, pid_t> processParents()
{
    std::map<pid_t, pid_t> parents;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = (pid_t) entry.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto stat = juce::String (readProcFile (entry.getFile().getFullPathName() + "/stat"));
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() >= 2 && fields[0] != "Z")
            parents[pid] = (pid_t) fields[1].getIntValue();
    }
    return parents;
}

/** Whether the process is this one or was started by it, directly or not. */
inline bool descendsFromThisProcess (const std::map<pid_t, pid_t>& parents, pid_t pid)
{
    const auto self = (pid_t) getpid();
    for (auto ancestor = pid; ancestor > 1;)
    {
        if (ancestor == self)
            return true;
        const auto found = parents.find (ancestor);
        ancestor = found == parents.end() ? 0 : found->second;
    }
    return false;
}

/** The running processes that this one started, directly or not, whose command line holds the given text. */
inline juce::Array<pid_t> descendantProcesses (const juce::String& commandLinePart)
{
    juce::Array<pid_t> found;
    const auto self = (pid_t) getpid();
    const auto parents = processParents();
    for (const auto& [pid, parent] : parents)
    {
        juce::ignoreUnused (parent);
        if (pid == self || !descendsFromThisProcess (parents, pid))
            continue;
        auto commandLine = readProcFile ("/proc/" + juce::String (pid) + "/cmdline");
        std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
        if (juce::String (commandLine).contains (commandLinePart))
            found.add (pid);
    }
    return found;
}

/** Whether a process is still running (a zombie has ended). */
inline bool processIsRunning (pid_t pid)
{
    const auto stat = juce::String (readProcFile ("/proc/" + juce::String (pid) + "/stat"));
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
    return fields.size() >= 1 && fields[0] != "Z";
}

/** Memory of this process and of every process it started, directly or not (a browser view's child starts the
    engine's own processes). */
inline TreeMemory processTreeMemory()
{
    const auto parents = processParents();
    TreeMemory total;
    for (const auto& [pid, parent] : parents)
    {
        juce::ignoreUnused (parent);
        if (descendsFromThisProcess (parents, pid))
        {
            total.resident += procMemoryFigure (pid, "status", "VmRSS");
            total.proportional += procMemoryFigure (pid, "smaps_rollup", "Pss");
            ++total.processes;
        }
    }
    return total;
}
