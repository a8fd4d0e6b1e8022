#pragma once

#include "processor/ZarnixAudioProcessor.h"

#include <vector>

/** One MIDI event as the engine received it, at its position counted from the first rendered sample. */
struct CapturedEvent
{
    juce::int64 position;
    int status; // high nibble only: 0x80 note-off, 0x90 note-on, ...
    int data1;
    int data2;

    bool isNoteOn() const { return status == 0x90 && data2 > 0; }
    bool isNoteOff() const { return status == 0x80 || (status == 0x90 && data2 == 0); }
};

/** Runs a prepared processor block by block and records every event left in the blocks' MIDI buffers: the host's,
    the page's and the sequencer's, in the order the engine handled them. */
struct MidiCapture
{
    explicit MidiCapture (ZarnixAudioProcessor& p, int channels = 2) : processor (p), numChannels (channels) {}

    void run (juce::int64 numSamples, int blockSize, const juce::MidiBuffer& hostEventsInFirstBlock = {})
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        bool first = true;
        for (juce::int64 done = 0; done < numSamples; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, numSamples - done);
            buffer.setSize (numChannels, n, false, false, true);
            juce::MidiBuffer midi;
            if (first)
                midi = hostEventsInFirstBlock;
            first = false;
            processor.processBlock (buffer, midi);
            for (const auto metadata : midi)
            {
                const auto* raw = metadata.data;
                events.push_back ({elapsed + metadata.samplePosition, raw[0] & 0xf0, metadata.numBytes > 1 ? raw[1] : 0,
                                   metadata.numBytes > 2 ? raw[2] : 0});
            }
            elapsed += n;
        }
    }

    std::vector<juce::int64> positionsOf (bool noteOns) const
    {
        std::vector<juce::int64> result;
        for (const auto& e : events)
            if (noteOns ? e.isNoteOn() : e.isNoteOff())
                result.push_back (e.position);
        return result;
    }

    ZarnixAudioProcessor& processor;
    int numChannels;
    juce::int64 elapsed = 0;
    std::vector<CapturedEvent> events;
};
