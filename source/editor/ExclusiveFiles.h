#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Files that only this program makes, in folders that others cannot swap: a folder is opened once and every
    file is created relative to it, exclusively and never through a link, so that two programs writing at the same
    moment, or another user of the machine, never get or replace each other's files. */
namespace ExclusiveFiles
{
/** An opened folder; the files made in it stay in it even when its path is renamed or replaced meanwhile. */
class Folder
{
public:
    Folder() = default;
    Folder (int descriptorToOwn, const juce::File& pathOfFolder);
    ~Folder();
    Folder (Folder&& other) noexcept;
    Folder& operator= (Folder&& other) noexcept;
    Folder (const Folder&) = delete;
    Folder& operator= (const Folder&) = delete;

    bool isOpen() const { return path != juce::File(); }
    const juce::File& getPath() const { return path; }
    int getDescriptor() const { return descriptor; }

private:
    int descriptor = -1;
    juce::File path;
};

/** The folder `name` in `parent`, for this user alone: created with no access for others, or an existing real
    folder (not a link) owned by this user that nobody else can write into, whose access for others is then
    removed. When that name is taken by anything else, the same rules apply to `name` followed by "-" and the
    user's id. Not open when neither can be used. */
Folder openUserOnlyFolder (const juce::File& parent, const juce::String& name);

/** An existing folder where the user's own settings put it (a link to it is followed). */
Folder openFolder (const juce::File& folder);

enum class Access
{
    userOnly, // read and write for this user alone
    usual     // what the user's umask leaves of read and write for everyone
};

enum class WhenCutShort
{
    keepWhatWasWritten,
    removeTheFile
};

/** Writes the bytes into the first free name of the series prefix + extension, prefix + 2 + extension, ...,
    creating the file exclusively: a name that is taken, also by a link, is passed over and never opened. Returns
    the new file, or the empty file when no file could be made or not all bytes reached it (a file cut short is
    removed or kept as asked; no other file is ever removed). */
juce::File writeNewNumberedFile (const Folder& folder, const juce::String& prefix, const juce::String& extension,
                                 const juce::MemoryBlock& bytes, Access access, WhenCutShort whenCutShort);

/** The bytes of a regular file that belongs to this user, read without following a link; nothing otherwise. */
std::optional<juce::MemoryBlock> readOwnFile (const juce::File& file);
} // namespace ExclusiveFiles
