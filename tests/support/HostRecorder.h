#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host hears about parameters: "value i", "begin i" and "end i" per parameter index, in order. The
    processor calls it on the thread that made the change (the message thread in these tests). */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.add ("value " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }

    /** The events so far, joined with commas, and forgotten. */
    juce::String take()
    {
        const auto joined = events.joinIntoString (",");
        events.clear();
        return joined;
    }

    juce::StringArray events;
};
