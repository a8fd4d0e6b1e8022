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
} // namespace

TEST (VstHostSound, AMidiNotePlaysBoundedSoundAtItsPitch)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto plugin = HostedZarnix::create (sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    // At the initial octave setting of -1 the note sounds an octave lower: 57 plays A2.
    constexpr int note = 57;
    const double expectedHz = 440.0 * std::pow (2.0, (note - 12 - 69) / 12.0);

    std::vector<float> mono;
    juce::AudioBuffer<float> buffer (2, blockSize);
    float peak = 0.0f;
    for (int done = 0; done < (int) sampleRate; done += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        plugin->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            const float l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << done + i;
            ASSERT_LE (std::abs (l), 1.0f);
            ASSERT_LE (std::abs (r), 1.0f);
            peak = std::max ({peak, std::abs (l), std::abs (r)});
            mono.push_back ((l + r) * 0.5f);
        }
    }
    plugin->releaseResources();

    EXPECT_GT (peak, 0.1f) << "the note must be clearly audible";

    // A stretch after the attack, while the note still sounds.
    const std::vector<float> steady (mono.begin() + (int) (0.15 * sampleRate),
                                     mono.begin() + (int) (0.55 * sampleRate));
    const double measured = fundamentalHz (steady, sampleRate);
    ASSERT_GT (measured, 0.0) << "no clear pitch";
    EXPECT_NEAR (1200.0 * std::log2 (measured / expectedHz), 0.0, 10.0)
        << "measured " << measured << " Hz, expected " << expectedHz << " Hz";
}
