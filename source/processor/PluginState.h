#pragma once

#include <juce_core/juce_core.h>

/** The name of one step's property in the stored state, such as "patternStep12Gate". */
juce::String stepPropertyName (int stepIndex, const juce::String& suffix);
