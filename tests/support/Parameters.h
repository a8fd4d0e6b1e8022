#pragma once

#include "processor/ZarnixAudioProcessor.h"

/** Sets a parameter to a plain value the way a host does: through its normalised value, with notification. */
inline void setPlainValue (ZarnixAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainValue (ZarnixAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
