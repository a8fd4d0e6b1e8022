#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers read from text that a stored state brought with it. The framework's own readers overflow a signed int
    on long exponents or digit strings (undefined behaviour), so stored text is read here and only finished
    numbers are handed on. Apart from that they read text as the framework does. */
namespace StoredText
{
/** The number the text starts with (after blanks), or nothing when it starts with none. A magnitude too large for
    a double reads as plus or minus infinity, one too small as zero; "nan" and "inf" read as themselves. */
std::optional<double> readNumber (const juce::String& text);

/** As the framework reads text as a double: the leading number, 0 when there is none. */
double readDouble (const juce::String& text);

/** As the framework reads text as an int (blanks, an optional minus, then digits up to the first other
    character; 0 without digits), but limited to the int range instead of wrapping around. */
int readInt (const juce::String& text);

/** As the framework reads text as a bool: a non-zero integer, "true" or "yes". */
bool readBool (const juce::String& text);
} // namespace StoredText
