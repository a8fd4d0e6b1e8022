#pragma once

#include <juce_core/juce_core.h>

/** What a restored state holds beyond what this version reads: the root's other attributes, its other children,
    the other attributes and the children of the parameter elements. It is kept on the parameter tree and saved
    again, so a state of a later version survives a round trip through this one, but only up to a bound: turning
    the tree back into XML at every save costs time growing with the square of the attributes on one element. */
namespace UnknownStateContent
{
/** Unknown items kept: each attribute counts one, an element one for itself and all it holds. About five times
    everything this version stores; a save of a state holding them all on the root stays a few milliseconds. */
inline constexpr int maxKeptItems = 1024;

/** Whether the name is one of the pattern's root attributes. */
bool isPatternPropertyName (const juce::String& name);

/** Drops from a parsed state, in document order, the unknown items that no longer fit within maxKeptItems (an
    unknown element goes whole or not at all), and every repetition of an attribute name on the root and the
    parameter elements (the tree would read the first and the next save write the last). What this version
    reads is always kept: the first of each pattern attribute, and for each parameter the last child naming it
    (the one the framework reads) with its first "id" and "value". */
void dropExcess (juce::XmlElement& state);
} // namespace UnknownStateContent
