#pragma once

#include "editor/ProcFiles.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <string>

#include <sys/types.h>
#include <unistd.h>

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
        const auto fields = procStatFields (juce::String (readProcFile (folder + "/stat")));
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
        const auto fields = procStatFields (juce::String (readProcFile (entry.getFile().getFullPathName() + "/stat")));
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
    const auto fields = procStatFields (juce::String (readProcFile ("/proc/" + juce::String (pid) + "/stat")));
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
