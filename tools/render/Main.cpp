/*
 * Turns command-line options into one render request, then runs it once, or twenty times with only
 * the one-shot changed. Each run renders, writes a WAV file and prints its length and levels. The
 * exit status is 0 for success or help, 1 when a render or a write fails and 2 for a malformed
 * command line.
 */
#include "OfflineRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
const char* const usage = R"(Renders Zarnix offline into a WAV file.

Usage: ZarnixRender [options]
  --out FILE       output WAV (default: zarnix-render.wav)
  --midi FILE      play a Standard MIDI File instead of the demo pattern
  --note N         play one MIDI note (0..127) instead of the demo pattern
  --hold S         how long --note is held, in seconds (default: 1)
  --velocity V     velocity of --note, 0..1 (default: 0.8)
  --sample N|all   one-shot 1..20 (default: the processor's default, 8); "all" writes
                   FILE-01.wav .. FILE-20.wav, one per one-shot
  --seconds S      length (default: 8 s for the pattern; the file or the note plus 3 s)
  --rate HZ        sample rate (default: 44100)
  --block N        block size (default: 512)
  --bpm BPM        host tempo that the sequencer follows (default: 132)
)";

struct Levels
{
    float peak = 0.0f;
    double rms = 0.0;
};

// Both channels go into one figure: a single frame of 0.6 and 0 gives a peak of 0.6 and an RMS of
// sqrt(0.36 / 2), about 0.42.
Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float x = audio.getSample (ch, i);
            levels.peak = std::max (levels.peak, std::abs (x));
            sum += (double) x * x;
        }
    const auto count = (double) audio.getNumChannels() * audio.getNumSamples();
    // An empty buffer reports 0 instead of dividing by zero.
    levels.rms = count > 0 ? std::sqrt (sum / count) : 0.0;
    return levels;
}

// JUCE floors the conversion at -100 dB, so silence prints a finite number; a gain of 0.5 prints
// -6.0.
juce::String decibels (double gain) { return juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS"; }

// The render error is checked before the output is touched, so a failed render leaves an existing
// file as it was.
bool renderOne (const RenderRequest& request, const juce::File& out)
{
    const auto result = renderOffline (request);
    if (result.error.isNotEmpty())
    {
        std::cerr << result.error << "\n";
        return false;
    }
    if (!writeWavFile (result.audio, request.sampleRate, out))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return false;
    }
    const auto levels = measure (result.audio);
    std::cout << out.getFullPathName() << ": " << juce::String (result.audio.getNumSamples() / request.sampleRate, 2)
              << " s, peak " << decibels (levels.peak) << ", RMS " << decibels (levels.rms) << "\n";
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    // Keeps JUCE's message manager alive for all of main, and so longer than the processors that
    // the renders create.
    juce::ScopedJuceInitialiser_GUI juce;

    RenderRequest request;
    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile ("zarnix-render.wav");
    bool allSamples = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const bool hasValue = i + 1 < argc;
        const juce::String value = hasValue ? juce::String (argv[i + 1]) : juce::String();
        const auto file = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile (value); };

        if (option == "--help" || option == "-h")
        {
            std::cout << usage;
            return 0;
        }
        const juce::StringArray known{"--out",    "--midi",    "--note", "--hold",  "--velocity",
                                      "--sample", "--seconds", "--rate", "--block", "--bpm"};
        // Checking the name before the value reports a misspelt last option as unknown. It also
        // leaves --bpm as the one option that can reach the final else below.
        if (!known.contains (option))
        {
            std::cerr << "unknown option " << option << "\n" << usage;
            return 2;
        }
        if (!hasValue)
        {
            std::cerr << "missing value for " << option << "\n" << usage;
            return 2;
        }
        // Skips the value, so that "--note 60 --hold 2" is visited at 1 and 3 only.
        ++i;

        // The "all" test must come before the numeric --sample branch, where the word would parse
        // as 0 and select the first slot. Numbers count from 1 here and from 0 in the request: 8
        // becomes 7, and 25 is clamped to 19.
        if (option == "--out")
            out = file();
        else if (option == "--midi")
            request.midiFile = file();
        else if (option == "--note")
            request.note = value.getIntValue();
        else if (option == "--hold")
            request.holdSeconds = value.getDoubleValue();
        else if (option == "--velocity")
            request.velocity = value.getFloatValue();
        else if (option == "--sample" && value == "all")
            allSamples = true;
        else if (option == "--sample")
            request.sampleSlot = juce::jlimit (1, 20, value.getIntValue()) - 1;
        else if (option == "--seconds")
            request.seconds = value.getDoubleValue();
        else if (option == "--rate")
            request.sampleRate = juce::jmax (8000.0, value.getDoubleValue());
        else if (option == "--block")
            request.blockSize = juce::jlimit (1, 65536, value.getIntValue());
        else
            request.bpm = value.getDoubleValue();
    }

    if (!allSamples)
        return renderOne (request, out) ? 0 : 1;

    bool ok = true;
    for (int slot = 0; slot < 20; ++slot)
    {
        request.sampleSlot = slot;
        // With --out take.wav, slot 4 goes to take-05.wav in the same folder.
        const auto name =
            out.getFileNameWithoutExtension() + "-" + juce::String (slot + 1).paddedLeft ('0', 2) + ".wav";
        // The render stands left of && so that it still runs after an earlier failure, while that
        // failure is kept for the exit status.
        ok = renderOne (request, out.getSiblingFile (name)) && ok;
    }
    return ok ? 0 : 1;
}
