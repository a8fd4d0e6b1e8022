#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

namespace tools
{
/** Writes a generated file, making its folder, and says what was written or why not. */
inline bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (data.getData(), data.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << " (" << data.getSize() << " bytes)\n";
    return true;
}
} // namespace tools
