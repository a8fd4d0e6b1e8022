#include "SynthEngine.h"

#include "SafeLimit.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double retriggerFadeSeconds = 0.025;
constexpr double releaseSeconds = 0.055;
constexpr double onsetSeconds = 0.004;
constexpr double silentAmplitude = 0.00001;

double releaseTimeConstant (double length) { return std::max (length / 3.0, 0.006); }
} // namespace

void SynthEngine::removeHeldNote (int note)
{
    const auto end = noteStack.begin() + heldNoteCount;
    const auto found = std::find (noteStack.begin(), end, note);
    if (found == end)
        return;
    std::move (found + 1, end, found);
    --heldNoteCount;
}

void SynthEngine::pushHeldNote (int note)
{
    removeHeldNote (note);
    // With every key held, a further one still sounds but is not remembered.
    if (heldNoteCount < maxHeldNotes)
        noteStack[(size_t) heldNoteCount++] = note;
}

int SynthEngine::topHeldNote() const { return heldNoteCount > 0 ? noteStack[(size_t) heldNoteCount - 1] : -1; }

double SynthEngine::noteToRate (int note) const
{
    const int shifted = std::clamp (note + 12 * settings.octave, 0, 127);
    const auto& slot = samples[(size_t) settings.sampleIndex];
    return std::pow (2.0, ((shifted - slot.rootNote) + 2.0 * pitchBend) / 12.0) * slot.sourceSampleRate / sampleRate;
}

void SynthEngine::noteOn (int note, float velocity)
{
    note = std::clamp (note, 0, 127);
    const bool legato = mainVoice.active && !mainVoice.releasing && heldNoteCount > 0;

    pushHeldNote (note);
    currentNote = note;
    lastVelocity = limitToRange (velocity, 0.0f, 1.0f);

    if (legato)
    {
        mainVoice.targetRate = noteToRate (note);
    }
    else
    {
        if (mainVoice.active)
        {
            if (!mainVoice.releasing)
                startRelease (mainVoice, retriggerFadeSeconds);
            // The ring keeps the last eight hand-overs; the ninth overwrites the oldest whatever its state.
            tailVoices[(size_t) (tailWriteIndex & (numTailVoices - 1))] = mainVoice;
            ++tailWriteIndex;
        }

        mainVoice = Voice{};
        mainVoice.sampleIndex = settings.sampleIndex;
        mainVoice.active = samples[(size_t) settings.sampleIndex].buffer.getNumSamples() > 1;
        mainVoice.rate = mainVoice.targetRate = noteToRate (note);
        filterEnvTime = 0.0;
        accentVelocity = lastVelocity;
    }

    mainVoice.level = (double) lastVelocity * 0.36 + 0.54;
}

void SynthEngine::noteOff (int note)
{
    note = std::clamp (note, 0, 127);
    removeHeldNote (note);
    if (note != currentNote)
        return;

    if (const int top = topHeldNote(); top >= 0)
    {
        currentNote = top;
        mainVoice.targetRate = noteToRate (top);
    }
    else
    {
        currentNote = -1;
        startRelease (mainVoice, releaseSeconds);
    }
}

void SynthEngine::allNotesOff()
{
    heldNoteCount = 0;
    startRelease (mainVoice, retriggerFadeSeconds);
    currentNote = -1;
}

void SynthEngine::setPitchBend (float value)
{
    // A NaN bend would detune every later note; treat it as centred.
    pitchBend = (double) (value >= -1.0f ? std::min (value, 1.0f) : (value < -1.0f ? -1.0f : 0.0f));
    if (currentNote >= 0)
        mainVoice.targetRate = noteToRate (currentNote);
}

void SynthEngine::startRelease (Voice& voice, double seconds)
{
    voice.releaseRemaining = voice.releaseTime = seconds;
    voice.releasing = true;
    // Once per release, not per sample: the rate cannot change while a voice sounds (prepare resets them all).
    voice.releaseCoef = 1.0 - std::exp (-1.0 / (releaseTimeConstant (seconds) * sampleRate));

    // Aimed at silence, the exponential would still be at e^-3 of its start when the time runs out, and the
    // voice would stop with a click. Aimed that much below zero instead, the same curve reaches zero just then.
    const double remainder = seconds > 0.0 ? std::exp (-seconds / releaseTimeConstant (seconds)) : 0.0;
    voice.releaseTarget = -voice.amplitude * remainder / (1.0 - remainder);
}

SynthEngine::VoiceSource SynthEngine::sourceOf (const Voice& voice) const
{
    const auto& buffer = samples[(size_t) voice.sampleIndex].buffer;
    const int channels = buffer.getNumChannels();
    // A mono one-shot feeds both sides; an empty slot has no channel and ends the voice at once.
    const auto* left = channels > 0 ? buffer.getReadPointer (0) : nullptr;
    const auto* right = channels > 1 ? buffer.getReadPointer (1) : left;
    return {left, right, buffer.getNumSamples()};
}

StereoFrame SynthEngine::stepVoice (Voice& voice, const VoiceSource& source) const
{
    if (!voice.active)
        return {};

    if (voice.position >= (double) (source.frames - 1))
    {
        voice.active = false;
        return {};
    }

    if (voice.releasing)
    {
        if (voice.releaseRemaining <= 0.0)
        {
            voice.active = false;
            return {};
        }
        voice.amplitude += voice.releaseCoef * (voice.releaseTarget - voice.amplitude);
        voice.amplitude = std::max (voice.amplitude, 0.0);
        voice.releaseRemaining -= samplePeriod;
    }
    else if (voice.age < onsetSeconds)
    {
        voice.amplitude =
            silentAmplitude * std::pow (std::max (voice.level, 0.0001) / silentAmplitude, voice.age / onsetSeconds);
    }
    else
    {
        voice.amplitude += settleCoef * (voice.level - voice.amplitude);
    }

    const auto gain = (float) voice.amplitude;
    const StereoFrame frame{interpolate (source.left, source.frames, voice.position) * gain,
                            interpolate (source.right, source.frames, voice.position) * gain};

    voice.rate += (voice.targetRate - voice.rate) * glideCoef;
    voice.position += voice.rate;
    voice.age += samplePeriod;
    return frame;
}

StereoFrame SynthEngine::renderVoice (Voice& voice) { return stepVoice (voice, sourceOf (voice)); }

void SynthEngine::renderMainVoice (float* left, float* right, int numSamples)
{
    const auto source = sourceOf (mainVoice);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto frame = stepVoice (mainVoice, source);
        left[i] = frame.left;
        right[i] = frame.right;
    }
}

void SynthEngine::addTailVoice (Voice& voice, float* left, float* right, int numSamples)
{
    const auto source = sourceOf (voice);
    // The sample on which a tail ends still adds its (zero) frame; after that it adds nothing.
    for (int i = 0; i < numSamples && voice.active; ++i)
    {
        const auto frame = stepVoice (voice, source);
        left[i] += frame.left;
        right[i] += frame.right;
    }
}

float SynthEngine::interpolate (const float* data, int frames, double position)
{
    const int i0 = (int) position;
    const int i1 = std::min (i0 + 1, frames - 1);
    const auto frac = (float) (position - i0);
    return (data[i1] - data[i0]) * frac + data[i0];
}

float SynthEngine::readSample (const SampleSlot& slot, int channel, double position)
{
    channel = std::clamp (channel, 0, slot.buffer.getNumChannels() - 1);
    return interpolate (slot.buffer.getReadPointer (channel), slot.buffer.getNumSamples(), position);
}
