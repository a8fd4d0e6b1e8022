// Renders the twenty one-shot samples into samples/. Usage: ZarnixAssetGen <repository root> [samples].
// The page's artwork is painted by tools/artgen.

#include "Recipes.h"
#include "WavFile.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // createDirectory also succeeds when the folder already exists, so a repeat run gets past it.
    // If it fails, the write is skipped and both failures share one message.
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (data.getData(), data.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << " (" << data.getSize() << " bytes)\n";
    return true;
}

bool renderSamples (const juce::File& root)
{
    const auto& recipes = assetgen::sampleRecipes();
    for (int i = 0; i < assetgen::numSamples; ++i)
    {
        const auto& recipe = recipes[(size_t) i];
        const auto name = juce::String ("sample") + juce::String (i + 1).paddedLeft ('0', 2) + ".wav";
        // The index plus one seeds the click noise, so the files get different noise yet a rerun
        // gives the same samples.
        const auto audio = assetgen::renderVoice (recipe, (unsigned int) i + 1);
        if (!writeFile (root.getChildFile ("samples").getChildFile (name), assetgen::makeStereoWav16 (audio, 44100)))
            return false;
    }
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: ZarnixAssetGen <repository root> [samples]\n";
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // With the root alone everything is rendered; a mode argument turns that default off and has
    // to name what to render. The loop checks all the arguments before rendering starts, so an
    // unknown mode writes no files.
    bool samples = argc == 2;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String mode (argv[i]);
        if (mode == "samples")
            samples = true;
        else
        {
            std::cerr << "unknown mode " << argv[i] << "\n";
            return 2;
        }
    }

    if (samples && !renderSamples (root))
        return 1;
    return 0;
}
