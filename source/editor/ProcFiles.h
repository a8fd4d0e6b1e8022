#pragma once

#include <juce_core/juce_core.h>

#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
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

/** The fields of a /proc/<pid>/stat text after the program's name: the state first, then the parent's id. The
    name may hold spaces and parentheses, so the fields start after its last parenthesis. */
inline juce::StringArray procStatFields (const juce::String& statText)
{
    return juce::StringArray::fromTokens (statText.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
}
#endif
