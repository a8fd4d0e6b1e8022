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

struct ShellValue
{
    juce::String text;
    bool startsWithHomeVariable = false; // an unescaped $HOME, a whole word, at its start
};

/** The value of one line `KEY="value"` as the shell reads it: quotes removed; within double quotes a backslash
    escapes only $, `, " and a backslash and stays before any other character, outside them it escapes any. */
ShellValue readShellValue (const juce::String& text)
{
    ShellValue value;
    bool quoted = false;
    bool firstIsEscaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (c == '\\' && !(p + 1).isEmpty())
        {
            const auto next = *(p + 1);
            if (!quoted || next == '$' || next == '`' || next == '"' || next == '\\')
            {
                firstIsEscaped = firstIsEscaped || value.text.isEmpty();
                ++p;
                value.text += juce::String::charToString (next);
                continue;
            }
        }
        if (!quoted && juce::CharacterFunctions::isWhitespace (c))
            break;
        value.text += juce::String::charToString (c);
    }

    value.startsWithHomeVariable = !firstIsEscaped && (value.text == "$HOME" || value.text.startsWith ("$HOME/"));
    return value;
}

/** The path of the user-dirs entry, with $HOME expanded; empty when missing, relative or unusable. */
juce::String readDownloadDirEntry (const juce::File& configFolder, const juce::File& home)
{
    if (configFolder == juce::File())
        return {};

    juce::StringArray lines;
    configFolder.getChildFile ("user-dirs.dirs").readLines (lines);

    ShellValue entry;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trimStart();
        if (!trimmed.startsWith (downloadDirKey))
            continue;

        const auto rest = trimmed.substring ((int) std::strlen (downloadDirKey)).trimStart();
        if (!rest.startsWithChar ('='))
            continue;

        // Like the shell, the last assignment wins.
        entry = readShellValue (rest.substring (1).trimStart());
    }

    if (entry.startsWithHomeVariable)
        return home == juce::File() ? juce::String() : home.getFullPathName() + entry.text.substring (5);

    return isAbsolute (entry.text) ? entry.text : juce::String();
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
