/*
 * Builds the ranges that map parameters between plain and normalised values. Both kinds pass their
 * own conversion and snap functions to JUCE's range, which then uses these instead of its built-in
 * formula; the snap is where NaN and out-of-range values are settled.
 */
#include "ParameterRanges.h"

#include <cmath>

namespace ParameterRanges
{
juce::NormalisableRange<float> continuous (float start, float end, float skew, float defaultValue)
{
    const double low = start, span = (double) end - (double) start, exponent = skew;

    auto fromNormalised = [low, span, exponent] (float, float, float proportion)
    {
        if (std::isnan (proportion))
            return proportion; // the snap below gives it the default
        double p = proportion >= 0.0f ? (proportion <= 1.0f ? (double) proportion : 1.0) : 0.0;
        // A skew below 1 gives the low end more of the travel: for 35 to 16000 with skew 0.24, the
        // middle position 0.5 becomes about 0.056 and gives about 924. toNormalised applies the
        // inverse power.
        if (!juce::exactlyEqual (exponent, 1.0) && p > 0.0)
            p = std::pow (p, 1.0 / exponent);
        return (float) (low + span * p);
    };

    auto toNormalised = [low, span, exponent] (float, float, float value)
    {
        double p = ((double) value - low) / span;
        p = p >= 0.0 ? (p <= 1.0 ? p : 1.0) : 0.0; // a value that is not a number takes the lower end
        if (!juce::exactlyEqual (exponent, 1.0) && p > 0.0)
            p = std::pow (p, exponent);
        return (float) p;
    };

    auto snap = [defaultValue] (float rangeStart, float rangeEnd, float value)
    {
        if (std::isnan (value))
            return defaultValue;
        return value >= rangeStart ? (value <= rangeEnd ? value : rangeEnd) : rangeStart;
    };

    juce::NormalisableRange<float> range (start, end, std::move (fromNormalised), std::move (toNormalised),
                                          std::move (snap));
    range.skew = skew; // for readers of the range; the functions above do the mapping
    return range;
}

juce::NormalisableRange<float> onOff (std::atomic<bool>* quantisedWrite)
{
    auto identity = [] (float, float, float value) { return value; };
    // Copies of the range share the quantisedWrite pointer, so the flag has to outlive them all.
    // NaN compares unequal to 0, so it raises the flag as well as turning the switch off.
    auto snap = [quantisedWrite] (float, float, float value)
    {
        const float quantised = value >= 0.5f ? 1.0f : 0.0f;
        if (quantisedWrite != nullptr && !juce::exactlyEqual (value, quantised))
            quantisedWrite->store (true, std::memory_order_relaxed);
        return quantised;
    };

    juce::NormalisableRange<float> range (0.0f, 1.0f, identity, identity, std::move (snap));
    range.interval = 1.0f; // two steps, as hosts show a switch
    return range;
}
} // namespace ParameterRanges
