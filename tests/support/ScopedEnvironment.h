/*
 * Ties changes outside the test, to environment variables and to the disk, to the life of a local
 * object, so they are undone even when a test returns early. The environment belongs to the whole
 * process, so no other thread should read or change it meanwhile.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

/** Sets or removes environment variables for one scope and puts the previous values back afterwards. */
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        /* Newest first, so that a name changed twice ends at its oldest value. If A was unset and
           then set to 1 and 2, the saved values are nothing and 1; going backwards restores 1,
           then removes A. */
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply (it->first, it->second);
    }

    void set (const std::string& name, const juce::String& value)
    {
        remember (name);
        apply (name, value.toStdString());
    }

    void unset (const std::string& name)
    {
        remember (name);
        apply (name, std::nullopt);
    }

private:
    void remember (const std::string& name)
    {
        /* Copied into a string at once, since a later setenv may invalidate the pointer. Null
           means unset, which is kept apart from an empty value. */
        const char* current = std::getenv (name.c_str());
        saved.emplace_back (name, current != nullptr ? std::optional<std::string> (current) : std::nullopt);
    }

    static void apply (const std::string& name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

/** A fresh folder of its own under the temporary folder, removed with everything in it afterwards. */
struct ScopedTestFolder
{
    ScopedTestFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zarnix-test-" + juce::String::toHexString (juce::Random().nextInt64()),
                                                ""))
    {
        folder.createDirectory();
    }

    ~ScopedTestFolder() { folder.deleteRecursively (false); }

    ScopedTestFolder (const ScopedTestFolder&) = delete;
    ScopedTestFolder& operator= (const ScopedTestFolder&) = delete;

    const juce::File folder;
};
