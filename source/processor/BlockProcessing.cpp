/*
 * Turns MIDI and the running step sequencer into audio, one block at a time. processBlock merges
 * host events, events from midiCollector and the sequencer's notes into one time-ordered buffer,
 * then alternates between rendering up to an event and applying it. Between blocks the sequencer
 * keeps its place as sample countdowns to the next step and the next note-off, and sequencerNote
 * holds the note still to be ended, or -1. Its notes reach the engine by the same route as played
 * ones.
 */
#include "ZarnixAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackBpm = 132.0;
constexpr int sequencerChannel = 1;

juce::MidiMessage sequencerNoteOff (int note)
{
    return juce::MidiMessage (0x80 | (sequencerChannel - 1), note & 127, 0);
}
} // namespace

void ZarnixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    updateEngineParameters();
    reportQuantisedSwitches();

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    collectedMidi.clear();
    midiCollector.removeNextBlockOfMessages (collectedMidi, numSamples);
    midiMessages.addEvents (collectedMidi, 0, numSamples, 0);

    renderSequencer (midiMessages, numSamples);

    // Splitting the render at the events makes them act on their own sample. With 512 samples and
    // events at 100, 100 and 300, the stretches are 100, 200 and 212 long. An event at numSamples
    // is applied after the last stretch.
    int rendered = 0;
    for (const auto metadata : midiMessages)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        if (position > rendered)
            engine.renderStretch (buffer, rendered, position - rendered);
        handleMidiMessage (metadata);
        rendered = position;
    }
    if (rendered < numSamples)
        engine.renderStretch (buffer, rendered, numSamples - rendered);
    engine.finishBlock (buffer);
}

double ZarnixAudioProcessor::getHostBpm() const
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return fallbackBpm;

    const auto position = hostPlayHead->getPosition();
    if (!position.hasValue())
        return fallbackBpm;

    // A NaN tempo would pass through jlimit and make the step length NaN. The limits also keep
    // zero out of renderSequencer's division.
    const auto bpm = position->getBpm();
    if (!bpm.hasValue() || std::isnan (*bpm))
        return fallbackBpm;

    return juce::jlimit (40.0, 300.0, *bpm);
}

void ZarnixAudioProcessor::renderSequencer (juce::MidiBuffer& midi, int numSamples)
{
    const bool playing = transportPlaying.load (std::memory_order_relaxed);
    // Taken in every non-empty block, so a restart requested while stopped is dropped.
    const bool restart = restartRequested.exchange (false, std::memory_order_relaxed);

    if (!playing)
    {
        if (sequencerRunning && sequencerNote >= 0)
            midi.addEvent (sequencerNoteOff (sequencerNote), 0);
        sequencerRunning = false;
        sequencerNote = -1;
        currentStep.store (-1, std::memory_order_relaxed);
        samplesUntilNoteOff = -1.0;
        return;
    }

    if (!sequencerRunning || restart)
    {
        // A restart has to end the sounding note here, before it is forgotten below. The zero
        // countdown then puts step 0 on the block's first sample.
        if (sequencerNote >= 0)
            midi.addEvent (sequencerNoteOff (sequencerNote), 0);
        sequencerRunning = true;
        stepIndex = 0;
        sequencerNote = -1;
        currentStep.store (-1, std::memory_order_relaxed);
        samplesUntilNextStep = 0.0;
        samplesUntilNoteOff = -1.0;
    }

    const auto pattern = getPatternSnapshot();
    const int length = zarnix::normalisePatternLength (pattern.length); // for the whole block
    // A step is a sixteenth note: 6000 samples at 48000 Hz and 120 BPM. A tempo change leaves the
    // countdown already running as it is.
    const double samplesPerStep = currentSampleRate * 60.0 / getHostBpm() * 0.25;

    int pos = 0;
    while (pos < numSamples)
    {
        const double toStep = samplesUntilNextStep > 0.0 ? samplesUntilNextStep : 0.0;
        const bool pending = samplesUntilNoteOff >= 0.0;
        const double toOff = pending ? samplesUntilNoteOff : std::numeric_limits<double>::infinity();
        const double h = std::min (toStep, toOff);

        // Nothing more falls inside this block, so the countdowns carry over, less the samples
        // left. An event exactly at numSamples becomes sample 0 of the next block.
        if (!std::isfinite (h) || pos + h >= numSamples)
        {
            samplesUntilNextStep -= numSamples - pos;
            if (pending)
                samplesUntilNoteOff -= numSamples - pos;
            break;
        }

        // Events land on the nearest sample and the remainder stays in the countdown, so rounding
        // does not build up into drift: from 5454.55 it advances 5455, and the next step's length
        // is added to -0.45.
        const int advance = std::max (0, (int) std::floor (h + 0.5));
        pos += advance;
        samplesUntilNextStep -= advance;
        if (pending)
            samplesUntilNoteOff -= advance;

        const bool offDue = pending && samplesUntilNoteOff < 0.5;
        const bool stepDue = samplesUntilNextStep < 0.5;

        // The off goes in before a step due on the same sample, so a gate of 1.0 ends the old note
        // first.
        if (offDue)
        {
            if (sequencerNote >= 0)
                midi.addEvent (sequencerNoteOff (sequencerNote), pos);
            sequencerNote = -1;
            samplesUntilNoteOff = -1.0;
        }

        if (stepDue)
        {
            triggerStep (midi, pos, pattern, samplesPerStep);
            stepIndex = (stepIndex + 1) % length;
            samplesUntilNextStep += samplesPerStep;
        }

        if (advance == 0 && !offDue && !stepDue)
        {
            pos += 1;
            samplesUntilNextStep -= 1.0;
            if (samplesUntilNoteOff >= 0.0)
                samplesUntilNoteOff -= 1.0;
        }
    }
}

void ZarnixAudioProcessor::triggerStep (juce::MidiBuffer& midi, int position, const zarnix::PatternState& pattern,
                                        double samplesPerStep)
{
    const int length = zarnix::normalisePatternLength (pattern.length);
    // stepIndex can outlast a change from 32 to 16 steps: 20 then plays step 4.
    const int idx = stepIndex % length;
    currentStep.store (idx, std::memory_order_relaxed);
    const auto& step = pattern.steps[(size_t) idx];

    if (step.note < 0)
    {
        if (sequencerNote >= 0)
            midi.addEvent (sequencerNoteOff (sequencerNote), position);
        sequencerNote = -1;
        samplesUntilNoteOff = -1.0;
        return;
    }

    float velocity = step.velocity;
    if (step.accent)
        velocity = std::max (velocity, 0.96f);
    velocity = juce::jlimit (0.01f, 1.0f, velocity);

    // A slide to the same note sends only the new note-on, since an off for that number could end
    // the note just started.
    const int previous = sequencerNote;
    if (previous >= 0 && !step.slide)
        midi.addEvent (sequencerNoteOff (previous), position);

    // The lower limit of 0.01 gives 1, not 0, which handleMidiMessage would take as a note-off. An
    // accented 0.8 becomes 0.96 and gives 122.
    const auto velocityByte = (juce::uint8) juce::jlimit (0, 127, (int) std::nearbyint (velocity * 127.0f));
    midi.addEvent (juce::MidiMessage::noteOn (sequencerChannel, step.note & 127, velocityByte), position);

    // Sliding to a different note: the old note ends after the new one starts, so the engine moves legato.
    if (previous >= 0 && previous != step.note && step.slide)
        midi.addEvent (sequencerNoteOff (previous), position);

    sequencerNote = step.note;

    // When the next step slides, no off is scheduled and the next triggerStep takes over the note.
    // Otherwise a gate of 0.78 ends it after 4680 of 6000 samples.
    const int next = (idx + 1) % length;
    const auto& nextStep = pattern.steps[(size_t) next];
    // The wrap to step 0 never ties: the last step always ends at its gate.
    if (next != 0 && nextStep.note >= 0 && nextStep.slide)
        samplesUntilNoteOff = -1.0;
    else
        samplesUntilNoteOff = (double) step.gate * samplesPerStep;
}

void ZarnixAudioProcessor::handleMidiMessage (const juce::MidiMessageMetadata& message)
{
    // Read in place: building a juce::MidiMessage would allocate for a long system-exclusive event.
    const auto* data = message.data;
    const int size = message.numBytes;
    if (data == nullptr || size < 1)
        return;

    const int status = data[0] & 0xf0;
    const int data1 = size > 1 ? data[1] & 0x7f : 0;
    const int data2 = size > 2 ? data[2] & 0x7f : 0;

    switch (status)
    {
        case 0x90:
            if (data2 > 0)
                engine.noteOn (data1, (float) data2 * (1.0f / 127.0f));
            else
                engine.noteOff (data1);
            break;
        case 0x80:
            engine.noteOff (data1);
            break;
        case 0xb0:
            if (data1 == 123 || data1 == 120)
                engine.allNotesOff();
            break;
        case 0xe0:
            // The two 7-bit halves, low one first, make 0 to 16383: 8192 gives 0, the ends give -1
            // and just under 1.
            engine.setPitchBend ((float) ((data1 | (data2 << 7)) - 8192) * (1.0f / 8192.0f));
            break;
        default:
            break;
    }
}
