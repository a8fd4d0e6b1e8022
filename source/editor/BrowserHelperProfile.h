#pragma once

#include <juce_core/juce_core.h>

/** WebKitGTK keeps a profile for each program that shows it: a folder named after the program in the user's cache
    folder and another in the user's data folder. In a plug-in the browser view runs in a helper program that the
    framework writes anew, under a new random name, for every view, so each editor ever opened would leave two
    folders behind for good. The editor notes its helper's name and removes that profile once the helper has ended. */
namespace BrowserHelperProfile
{
/** The names ("temp_<hex>_juce_linux_subprocess") of the browser helpers that this process runs for this binary. */
juce::StringArray runningHelperNames();

/** The one name in `after` that is not in `before`, or an empty string. */
juce::String newHelperName (const juce::StringArray& before, const juce::StringArray& after);

/** True for a name of the helper's form only, so that nothing else is ever removed. */
bool isHelperName (const juce::String& name);

/** The two folders WebKitGTK makes for a program of this name, as it finds them from the environment. */
juce::Array<juce::File> profileFolders (const juce::String& helperName);

/** Removes the profile folders of a helper that has ended. Does nothing for a name not of the helper's form, and
    never follows a symbolic link. */
void removeProfile (const juce::String& helperName);
} // namespace BrowserHelperProfile
