// Paints the page's artwork into a folder (normally webui/assets): chassis.png, screen.png, glass.png, logo.png
// and texture.svg. Usage: ZarnixArtGen <output folder>. The same machine always writes the same bytes.

#include "Artwork.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Creates the folder when it is missing, then replaces the contents. A failure is reported here,
// so callers only pass the result on.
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

bool writePng (const juce::File& file, const juce::Image& image)
{
    // Encoded in memory first, so a failed encode leaves the file on disk as it was.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, out))
    {
        std::cerr << "cannot encode " << file.getFileName() << "\n";
        return false;
    }
    return writeFile (file, out.getMemoryBlock());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ZarnixArtGen <output folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    juce::String error;
    const auto fonts = artgen::Fonts::load (error);
    // A failed load is recognised by its error text, so this check comes before the fonts are
    // used.
    if (error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 1;
    }

    const auto svg = artgen::renderTexture();
    // The chain stops at the first failure: later images are not even painted, while files already
    // written stay in the folder. That gives exit code 1, as missing fonts do; 2 is kept for a
    // wrong argument count.
    const bool ok =
        writePng (folder.getChildFile ("chassis.png"), artgen::renderChassis (fonts)) &&
        writePng (folder.getChildFile ("screen.png"), artgen::renderScreen()) &&
        writePng (folder.getChildFile ("glass.png"), artgen::renderGlass()) &&
        writePng (folder.getChildFile ("logo.png"), artgen::renderLogo (fonts)) &&
        writeFile (folder.getChildFile ("texture.svg"), juce::MemoryBlock (svg.toRawUTF8(), svg.getNumBytesAsUTF8()));
    return ok ? 0 : 1;
}
