/*
 * Drives a processor without an audio device. The request is first reduced to a list of
 * sample-stamped MIDI events or a running sequencer, plus a length. The block loop then hands each
 * event over at its offset and gathers the output in one buffer, which can be written to disk
 * separately. The loop reads the events once, front to back, so they must be in time order.
 */
#include "OfflineRender.h"

#include "DemoPattern.h"
#include "processor/ZarnixAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace
{
constexpr double tailSeconds = 3.0;

/** The host's transport as the sequencer sees it: only the tempo. */
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit TempoPlayHead (double tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};

// The position counts from the start of the render, not of a block.
struct TimedEvent
{
    juce::int64 sample;
    juce::MidiMessage message;
};

bool readMidiFile (const juce::File& file, double sampleRate, std::vector<TimedEvent>& events, double& endSeconds)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (!stream.openedOk() || !midiFile.readFrom (stream))
        return false;

    // Must run before the timestamps are read, because they are multiplied by the sample rate as
    // seconds: 0.5 s at 44100 Hz is sample 22050.
    midiFile.convertTimestampTicksToSeconds();
    // Merging the tracks into one sequence keeps their events sorted by time.
    juce::MidiMessageSequence all;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        all.addSequence (*midiFile.getTrack (t), 0.0);

    for (const auto* holder : all)
    {
        const auto& m = holder->message;
        if (m.isNoteOnOrOff() || m.isPitchWheel() || m.isController())
            events.push_back ({(juce::int64) std::llround (m.getTimeStamp() * sampleRate), m});
    }
    // Taken from the merged sequence, so events filtered out above still count towards the length.
    endSeconds = all.getEndTime();
    return true;
}

// The host-facing setter takes a 0 to 1 value, so the slot is converted through the parameter's
// own range.
void selectSample (ZarnixAudioProcessor& processor, int slot)
{
    auto* parameter = processor.apvts.getParameter ("sample");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) slot));
}
} // namespace

RenderResult renderOffline (const RenderRequest& request)
{
    RenderResult result;
    ZarnixAudioProcessor processor;
    TempoPlayHead playHead (request.bpm);
    processor.setPlayHead (&playHead);
    if (request.sampleSlot >= 0)
        selectSample (processor, request.sampleSlot);
    processor.prepareToPlay (request.sampleRate, request.blockSize);
    const double rate = std::max (request.sampleRate, 8000.0); // the processor's own floor

    std::vector<TimedEvent> events;
    double seconds = request.seconds;
    // A MIDI file takes precedence over a note, and a note over the demo pattern. An explicit
    // length of 0 or more overrides the one each branch would choose.
    if (request.midiFile != juce::File())
    {
        double endSeconds = 0.0;
        if (!readMidiFile (request.midiFile, rate, events, endSeconds))
        {
            result.error = "cannot read the MIDI file " + request.midiFile.getFullPathName();
            return result;
        }
        if (seconds < 0.0)
            seconds = endSeconds + tailSeconds;
    }
    else if (request.note >= 0)
    {
        const int note = juce::jlimit (0, 127, request.note);
        events.push_back ({0, juce::MidiMessage::noteOn (1, note, juce::jlimit (0.0f, 1.0f, request.velocity))});
        events.push_back (
            {(juce::int64) std::llround (request.holdSeconds * rate), juce::MidiMessage::noteOff (1, note)});
        if (seconds < 0.0)
            seconds = request.holdSeconds + tailSeconds;
    }
    else
    {
        processor.setPattern (makeDemoPattern());
        processor.setTransportPlaying (true, false);
        if (seconds < 0.0)
            seconds = 8.0;
    }

    // 8 s at 44100 Hz is 352800 frames: 689 blocks of 512 and a last one of 32.
    const auto total = (juce::int64) std::llround (seconds * rate);
    result.audio.setSize (2, (int) total);
    juce::AudioBuffer<float> block (2, request.blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (juce::int64 done = 0; done < total;)
    {
        const int n = (int) std::min<juce::int64> (request.blockSize, total - done);
        // Shrinks the last block to the frames still needed, reusing the memory already allocated.
        block.setSize (2, n, false, false, true);
        midi.clear();
        // The index carries over between blocks, so an event is delivered once. One that falls
        // exactly on a block's end waits for the next block, at offset 0. A note-off at 44100
        // lands in the block starting at 44032, at offset 68.
        for (; next < events.size() && events[next].sample < done + n; ++next)
            midi.addEvent (events[next].message, (int) std::max<juce::int64> (0, events[next].sample - done));

        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            result.audio.copyFrom (ch, (int) done, block, ch, 0, n);
        done += n;
    }

    processor.releaseResources();
    return result;
}

bool writeWavFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file)
{
    // JUCE's file stream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    // Held as the base type because createWriterFor takes that pointer by reference and assumes
    // ownership on success.
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    if (!static_cast<juce::FileOutputStream&> (*stream).openedOk())
        return false;

    juce::WavAudioFormat wav;
    const auto options = juce::AudioFormatWriterOptions()
                             .withSampleRate (sampleRate)
                             .withNumChannels (audio.getNumChannels())
                             .withBitsPerSample (24);
    auto writer = wav.createWriterFor (stream, options);
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
