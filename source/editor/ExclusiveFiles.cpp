/*
 * Makes and reads files through operating system descriptors, so that checks and use apply to one
 * opened object; on Windows the framework's file calls do the work instead. A caller first gets a
 * Folder, which owns its descriptor, and passes it to the writer, which tries numbered names until
 * an exclusive create succeeds. The writer returns an empty file for a Folder that isn't open, so
 * callers may chain the calls unchecked. On Windows the descriptor stays -1 and the path alone
 * marks a Folder as open.
 */
#include "ExclusiveFiles.h"

#include <utility>

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ExclusiveFiles
{
namespace
{
#if !JUCE_WINDOWS
// Far beyond any folder a user keeps; only ends the search in a folder that something keeps filling.
constexpr int highestNumber = 1000000;

juce::String numberedName (const juce::String& prefix, const juce::String& extension, int number)
{
    // The first name carries no number: "Zarnix-Pattern" and ".mid" give Zarnix-Pattern.mid for 1
    // and Zarnix-Pattern2.mid for 2.
    return number == 1 ? prefix + extension : prefix + juce::String (number) + extension;
}

void closeDescriptor (int descriptor)
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool writeAll (int descriptor, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t left = bytes.getSize();
    // One write may take only part of the bytes: if 4096 of 10000 go out, the next round starts at
    // the remaining 5904. An empty block skips the loop and counts as written.
    while (left > 0)
    {
        const auto written = ::write (descriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since repeating a write that makes no progress could loop
        // forever.
        if (written <= 0)
            return false;
        data += written;
        left -= (size_t) written;
    }
    return true;
}

/** The folder `name` in the opened parent, when it can be this user's alone; -1 otherwise. */
int openUserOnlyFolderAt (int parent, const char* name)
{
    // An existing entry is accepted here only because its type, owner and permissions are examined
    // below.
    if (::mkdirat (parent, name, S_IRWXU) != 0 && errno != EEXIST)
        return -1;

    // Opened without following a link and checked on the descriptor: what is checked is what is used.
    const int folder = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -1;

    struct stat status
    {
    };
    // Write access for others rules a folder out instead of being repaired, as they may already
    // have put entries in it: 0775 is refused, while 0755 passes and is then narrowed to 0700.
    const bool usable = ::fstat (folder, &status) == 0 && S_ISDIR (status.st_mode) && status.st_uid == ::geteuid() &&
                        (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    // A folder of this user that others could only look into (as earlier exports made it) is closed to them.
    if (!usable || ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod (folder, S_IRWXU) != 0))
    {
        closeDescriptor (folder);
        return -1;
    }
    return folder;
}

/** Removes the file at the name in the folder only when it is still the file that was created there. */
void removeCreatedFile (int folder, const char* name, const struct stat& created)
{
    struct stat named
    {
    };
    // Unlinking goes by name, so device and inode must first match those recorded at creation. A
    // link now at that name is compared as itself, not as its target.
    if (::fstatat (folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == created.st_dev &&
        named.st_ino == created.st_ino)
        ::unlinkat (folder, name, 0);
}
#endif
} // namespace

Folder::Folder (int descriptorToOwn, const juce::File& pathOfFolder) : descriptor (descriptorToOwn), path (pathOfFolder)
{
}

Folder::~Folder()
{
#if !JUCE_WINDOWS
    closeDescriptor (descriptor);
#endif
}

// The source is left with -1 and no path, so only one object ever closes the descriptor; a second
// close could hit an unrelated file that has since been given the same number.
Folder::Folder (Folder&& other) noexcept
    : descriptor (std::exchange (other.descriptor, -1)), path (std::exchange (other.path, {}))
{
}

Folder& Folder::operator= (Folder&& other) noexcept
{
    // Without this test, self-assignment would close the descriptor and then keep its dead number.
    if (this != &other)
    {
#if !JUCE_WINDOWS
        closeDescriptor (descriptor);
#endif
        descriptor = std::exchange (other.descriptor, -1);
        path = std::exchange (other.path, {});
    }
    return *this;
}

#if !JUCE_WINDOWS
Folder openUserOnlyFolder (const juce::File& parent, const juce::String& name)
{
    const int parentFolder = ::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFolder < 0)
        return {};

    Folder result;
    // For user id 1000, "Zarnix-MIDI" is tried first, then "Zarnix-MIDI-1000".
    for (const auto& candidate : {name, name + "-" + juce::String ((juce::uint64)::geteuid())})
    {
        if (const int folder = openUserOnlyFolderAt (parentFolder, candidate.toRawUTF8()); folder >= 0)
        {
            result = Folder (folder, parent.getChildFile (candidate));
            break;
        }
    }
    closeDescriptor (parentFolder);
    return result;
}

Folder openFolder (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return descriptor < 0 ? Folder() : Folder (descriptor, folder);
}

juce::File writeNewNumberedFile (const Folder& folder, const juce::String& prefix, const juce::String& extension,
                                 const juce::MemoryBlock& bytes, Access access, WhenCutShort whenCutShort)
{
    if (!folder.isOpen())
        return {};

    // The umask still takes bits away from this: under 022 the usual 0666 becomes 0644.
    const mode_t mode =
        access == Access::userOnly ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    for (int number = 1; number <= highestNumber; ++number)
    {
        const auto name = numberedName (prefix, extension, number);
        // With O_EXCL a name taken by anything, a dangling link included, fails with EEXIST.
        const int file = ::openat (folder.getDescriptor(), name.toRawUTF8(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0 && errno == EINTR)
        {
            // Offsets the loop's increment, so the interrupted name is tried again, not skipped.
            --number;
            continue;
        }
        if (file < 0)
        {
            if (errno == EEXIST)
                continue;
            // Any other error, such as a missing permission, would most likely recur for the next
            // name, so the search ends.
            return {};
        }

        struct stat created
        {
        };
        // Without this identity a file cut short is left in place, as it couldn't be told from
        // another at that name.
        const bool known = ::fstat (file, &created) == 0;
        // A full disk may show only when the file is closed.
        const bool written = writeAll (file, bytes);
        // The close stands first in the condition so that it runs even after a failed write.
        const bool whole = ::close (file) == 0 && written;
        if (!whole && known && whenCutShort == WhenCutShort::removeTheFile)
            removeCreatedFile (folder.getDescriptor(), name.toRawUTF8(), created);
        return whole ? folder.getPath().getChildFile (name) : juce::File();
    }
    return {};
}

std::optional<juce::MemoryBlock> readOwnFile (const juce::File& file)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;

    std::optional<juce::MemoryBlock> bytes;
    struct stat status
    {
    };
    if (::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode) && status.st_uid == ::geteuid())
    {
        // Set before the first read, so an empty file yields an empty block and not "nothing".
        bytes.emplace();
        char chunk[4096];
        for (;;)
        {
            const auto got = ::read (descriptor, chunk, sizeof (chunk));
            if (got < 0 && errno == EINTR)
                continue;
            // Bytes read before an error are dropped, so a caller never gets part of a file; the
            // next test then leaves the loop.
            if (got < 0)
                bytes.reset();
            if (got <= 0)
                break;
            bytes->append (chunk, (size_t) got);
        }
    }
    closeDescriptor (descriptor);
    return bytes;
}
#else
// Elsewhere the framework's own calls, as before.
Folder openUserOnlyFolder (const juce::File& parent, const juce::String& name)
{
    const auto folder = parent.getChildFile (name);
    return folder.createDirectory().wasOk() ? Folder (-1, folder) : Folder();
}

Folder openFolder (const juce::File& folder) { return folder.isDirectory() ? Folder (-1, folder) : Folder(); }

juce::File writeNewNumberedFile (const Folder& folder, const juce::String& prefix, const juce::String& extension,
                                 const juce::MemoryBlock& bytes, Access, WhenCutShort whenCutShort)
{
    if (!folder.isOpen())
        return {};

    // The false argument turns off brackets around the number, which keeps the series the same as
    // elsewhere: prefix2, not prefix (2).
    const auto file = folder.getPath().getNonexistentChildFile (prefix, extension, false);
    bool written = false;
    {
        // The inner scope closes the stream before the size is compared and the file possibly
        // deleted; Windows would refuse to delete it while open.
        juce::FileOutputStream stream (file);
        if (!stream.openedOk())
            return {};
        written = stream.write (bytes.getData(), bytes.getSize());
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }
    written = written && file.getSize() == (juce::int64) bytes.getSize();
    if (!written && whenCutShort == WhenCutShort::removeTheFile)
        file.deleteFile();
    return written ? file : juce::File();
}

std::optional<juce::MemoryBlock> readOwnFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return std::nullopt;
    return bytes;
}
#endif
} // namespace ExclusiveFiles
