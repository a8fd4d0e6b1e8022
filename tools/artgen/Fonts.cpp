/*
 * Reads the artwork's typefaces from fixed system paths and makes sized fonts from them. A failed
 * typeface stays null while the others are still tried, and the first message is kept, so the
 * caller should pass an empty error and check it after load.
 */
#include "Fonts.h"

namespace artgen
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* path, juce::String& error)
{
    juce::MemoryBlock data;
    if (!juce::File (path).loadFileAsData (data))
    {
        if (error.isEmpty())
            error = juce::String ("missing font file ") + path + " (run scripts/bootstrap.sh)";
        return nullptr;
    }
    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    // The file was read but JUCE could not make a typeface of it; an earlier message still wins.
    if (typeface == nullptr && error.isEmpty())
        error = juce::String ("unreadable font file ") + path;
    return typeface;
}
} // namespace

Fonts Fonts::load (juce::String& error)
{
    Fonts fonts;
    fonts.medium = loadTypeface ("/usr/share/fonts/opentype/inter/Inter-Medium.otf", error);
    fonts.bold = loadTypeface ("/usr/share/fonts/opentype/inter/Inter-Bold.otf", error);
    fonts.extraBold = loadTypeface ("/usr/share/fonts/opentype/inter/Inter-ExtraBold.otf", error);
    fonts.black = loadTypeface ("/usr/share/fonts/opentype/inter/Inter-Black.otf", error);
    fonts.display = loadTypeface ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf", error);
    return fonts;
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float tracking)
{
    // Tracking is a fraction of the height: 0.1 at height 14 adds 1.4 after each character.
    return juce::Font (juce::FontOptions (typeface).withHeight (height).withKerningFactor (tracking));
}
} // namespace artgen
