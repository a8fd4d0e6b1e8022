/*
 * Resolves the Downloads folder in stages: the home folder, the config folder, the download entry
 * of user-dirs.dirs, and last a fallback under home. An empty juce::File or string means "not
 * found", and each later stage accepts it. So an absolute entry still works without a home,
 * provided XDG_CONFIG_HOME leads to the file.
 */
#include "DownloadsFolder.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace
{
constexpr const char* downloadDirKey = "XDG_DOWNLOAD_DIR";

// Asked before a string from the environment or the account becomes a juce::File, which expects an
// absolute path; a relative value counts as missing.
bool isAbsolute (const juce::String& path) { return path.startsWithChar ('/'); }

juce::File findHomeFolder()
{
    if (const char* home = std::getenv ("HOME"); home != nullptr && isAbsolute (juce::String::fromUTF8 (home)))
        return juce::File (juce::String::fromUTF8 (home));

    // A service environment may come without HOME; the account's own home is the same place.
    if (const auto* account = getpwuid (getuid()); account != nullptr && account->pw_dir != nullptr)
        if (const auto path = juce::String::fromUTF8 (account->pw_dir); isAbsolute (path))
            return juce::File (path);

    return {};
}

juce::File findConfigFolder (const juce::File& home)
{
    if (const char* config = std::getenv ("XDG_CONFIG_HOME");
        config != nullptr && isAbsolute (juce::String::fromUTF8 (config)))
        return juce::File (juce::String::fromUTF8 (config));

    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}

/** The value of one line `KEY="value"` as the shell reads it: quotes removed, backslash escapes resolved. */
juce::String unquoteShellValue (const juce::String& text)
{
    juce::String value;
    bool quoted = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        // The escaped character is copied without being looked at, so \" adds a quote and does not
        // end the quoting. A lone backslash at the very end is kept.
        if (c == '\\' && !(p + 1).isEmpty())
        {
            ++p;
            value += juce::String::charToString (*p);
            continue;
        }
        // For "$HOME/My Files" # note, the space inside the quotes stays and the one after them
        // ends the value.
        if (!quoted && juce::CharacterFunctions::isWhitespace (c))
            break;
        value += juce::String::charToString (c);
    }
    return value;
}

/** The path of the user-dirs entry, with $HOME expanded; empty when missing, relative or unusable. */
juce::String readDownloadDirEntry (const juce::File& configFolder, const juce::File& home)
{
    if (configFolder == juce::File())
        return {};

    // Stays empty when the file cannot be read, and the result is then empty too.
    juce::StringArray lines;
    configFolder.getChildFile ("user-dirs.dirs").readLines (lines);

    juce::String entry;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trimStart();
        if (!trimmed.startsWith (downloadDirKey))
            continue;

        // For a longer key such as XDG_DOWNLOAD_DIRS the rest begins with "S", not "=", and the
        // line is skipped.
        const auto rest = trimmed.substring ((int) std::strlen (downloadDirKey)).trimStart();
        if (!rest.startsWithChar ('='))
            continue;

        // Like the shell, the last assignment wins.
        entry = unquoteShellValue (rest.substring (1).trimStart());
    }

    // 5 is the length of "$HOME": with home /home/user, "$HOME/Files" gives /home/user/Files.
    // "$HOMEDIR/x" matches neither form and is dropped below as not absolute.
    if (entry == "$HOME" || entry.startsWith ("$HOME/"))
        return home == juce::File() ? juce::String() : home.getFullPathName() + entry.substring (5);

    return isAbsolute (entry) ? entry : juce::String();
}
} // namespace

juce::File findDownloadsFolder()
{
    const auto home = findHomeFolder();
    const auto entry = readDownloadDirEntry (findConfigFolder (home), home);

    juce::File folder;
    if (entry.isNotEmpty())
        folder = juce::File (entry);
    else if (home != juce::File())
        folder = home.getChildFile ("Downloads");
    else
        return {};

    return folder.createDirectory().wasOk() ? folder : juce::File();
}
