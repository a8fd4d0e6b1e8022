#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ParameterRanges
{
/** A continuous range with the given skew. The mapping is computed in double precision, so that every plain value
    a parameter can hold survives the trip through its normalised form unchanged (a stored state is then read back
    as it was saved, however often it is loaded and saved), and a value that is not a number reads as the default. */
juce::NormalisableRange<float> continuous (float start, float end, float skew, float defaultValue);

/** The range of an on/off switch: any written value is taken to 0 or 1 at once (0.5 and above is on; a value
    that is not a number is off). When the written value was not already 0 or 1, quantisedWrite (if given) is
    raised, so that the processor can tell the host the value the switch took. */
juce::NormalisableRange<float> onOff (std::atomic<bool>* quantisedWrite = nullptr);
} // namespace ParameterRanges
