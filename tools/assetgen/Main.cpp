// Renders the twenty one-shot samples into samples/ and, when asked, the flat placeholder images into
// webui/assets/. Usage: ZarnixAssetGen <repository root> [samples] [placeholders]; with no mode it renders the
// samples only, so real artwork that has replaced a placeholder is never overwritten by accident.

#include "PngFile.h"
#include "Recipes.h"
#include "WavFile.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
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
        const auto audio = assetgen::renderVoice (recipe, (unsigned int) i + 1);
        if (!writeFile (root.getChildFile ("samples").getChildFile (name), assetgen::makeStereoWav16 (audio, 44100)))
            return false;
    }
    return true;
}

bool renderPlaceholders (const juce::File& root)
{
    struct Image
    {
        const char* name;
        int width, height;
        bool withAlpha;
        uint32_t argb;
    };
    const Image images[] = {{"chassis.png", 1254, 1254, true, 0xff24262b},
                            {"glass.png", 283, 283, true, 0x40c8dce6},
                            {"screen.png", 283, 283, false, 0xff0b1f17},
                            {"logo.png", 462, 376, true, 0x00000000}};
    const auto assets = root.getChildFile ("webui").getChildFile ("assets");
    for (const auto& image : images)
    {
        const auto png = assetgen::makeFlatPng (image.width, image.height, image.withAlpha, image.argb,
                                                "Placeholder: the page's own artwork replaces this image.");
        if (!writeFile (assets.getChildFile (image.name), png))
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: ZarnixAssetGen <repository root> [samples] [placeholders]\n";
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    bool samples = argc == 2, placeholders = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String mode (argv[i]);
        if (mode == "samples")
            samples = true;
        else if (mode == "placeholders")
            placeholders = true;
        else
        {
            std::cerr << "unknown mode " << argv[i] << "\n";
            return 2;
        }
    }

    if (samples && !renderSamples (root))
        return 1;
    if (placeholders && !renderPlaceholders (root))
        return 1;
    return 0;
}
