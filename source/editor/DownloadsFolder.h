#pragma once

#include <juce_core/juce_core.h>

/** The user's Downloads folder, created when missing: the XDG download folder that the user-dirs file names (an
    absolute path or one under $HOME), else ~/Downloads. The empty file when there is no home or the folder cannot
    be made. */
juce::File findDownloadsFolder();
