#include "HostedZarnix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The fundamental of a steady stretch, by the YIN difference function with parabolic refinement; 0 when no
    period between minHz and maxHz stands out. */
double fundamentalHz (const std::vector<float>& x, double sampleRate, double minHz = 30.0, double maxHz = 1000.0)
{
    const int maxLag = (int) (sampleRate / minHz);
    const int minLag = (int) (sampleRate / maxHz);
    const int window = (int) x.size() - maxLag - 2;
    if (window <= 0)
        return 0.0;

    std::vector<double> d ((size_t) maxLag + 2, 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
        {
            const double diff = (double) x[(size_t) i] - x[(size_t) (i + lag)];
            sum += diff * diff;
        }
        d[(size_t) lag] = sum;
    }

    // Cumulative-mean normalisation keeps the search from settling on multiples of the period.
    std::vector<double> normalised (d.size(), 1.0);
    double running = 0.0;
    for (size_t lag = 1; lag < d.size(); ++lag)
    {
        running += d[lag];
        normalised[lag] = running > 0.0 ? d[lag] * (double) lag / running : 1.0;
    }

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (normalised[(size_t) lag] >= 0.15)
            continue;
        while (lag < maxLag && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
            ++lag;
        const double a = normalised[(size_t) lag - 1], b = normalised[(size_t) lag], c = normalised[(size_t) lag + 1];
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return sampleRate / ((double) lag + offset);
    }
    return 0.0;
}

/** Plays one note for a second after a short silence, checking every output sample; returns the mono mix. */
std::vector<float> playNote (juce::AudioPluginInstance& plugin, int note, double sampleRate, int blockSize)
{
    std::vector<float> mono;
    juce::AudioBuffer<float> buffer (2, blockSize);
    const int silence = 8 * blockSize; // lets the send smoothers settle on switches the host just changed
    for (int done = 0; done < silence + (int) sampleRate; done += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (done == silence)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        plugin.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            const float l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            EXPECT_TRUE (std::isfinite (l) && std::isfinite (r) && std::abs (l) <= 1.0f && std::abs (r) <= 1.0f)
                << l << " " << r << " at " << done + i;
            if (done >= silence)
                mono.push_back ((l + r) * 0.5f);
        }
    }
    return mono;
}

float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (const float v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

void switchOff (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : HostedZarnix::ownParameters (plugin))
        if (parameter->getName (64) == name)
            parameter->setValueNotifyingHost (0.0f);
}
} // namespace

TEST (VstHostSound, AMidiNotePlaysBoundedSoundAtItsPitch)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto plugin = HostedZarnix::create (sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    // At the initial octave setting of -1 the note sounds an octave lower: 52 plays E2, four semitones above the
    // default one-shot's root, so the sample is resampled.
    constexpr int note = 52;
    const double expectedHz = 440.0 * std::pow (2.0, (note - 12 - 69) / 12.0);

    const auto withEffects = playNote (*plugin, note, sampleRate, blockSize);
    EXPECT_GT (peakOf (withEffects), 0.1f) << "the default sound must be clearly audible";

    // The echoes and the reverb repeat the one-shot's opening, whose sweep is not yet at pitch, over its steady
    // part; the pitch is measured on the dry chain.
    switchOff (*plugin, "Delay");
    switchOff (*plugin, "Reverb");
    const auto dry = playNote (*plugin, note, sampleRate, blockSize);
    plugin->releaseResources();
    EXPECT_GT (peakOf (dry), 0.1f);

    // The one-shot's sweeps have settled by then and it has not yet faded.
    const std::vector<float> steady (dry.begin() + (int) (0.5 * sampleRate), dry.begin() + (int) (0.75 * sampleRate));
    const double measured = fundamentalHz (steady, sampleRate);
    ASSERT_GT (measured, 0.0) << "no clear pitch";
    EXPECT_NEAR (1200.0 * std::log2 (measured / expectedHz), 0.0, 5.0)
        << "measured " << measured << " Hz, expected " << expectedHz << " Hz";
}
