#include "support/WavBytes.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The twenty embedded one-shots as recordings: their format, length, onset, ending and tuning.

namespace
{
constexpr int rootNotes[20] = {36, 36, 36, 48, 48, 36, 36, 36, 36, 36, 36, 36, 36, 48, 36, 48, 36, 48, 36, 48};
constexpr double fileRate = 44100.0;

struct Recording
{
    std::string identifier;
    const char* data = nullptr;
    int size = 0;
    int expectedFrames = 0;
    int rootNote = 36;
};

std::vector<Recording> recordings()
{
    std::vector<Recording> all;
    for (int i = 0; i < 20; ++i)
    {
        Recording r;
        r.identifier = "sample" + juce::String (i + 1).paddedLeft ('0', 2).toStdString() + "_wav";
        r.data = BinaryData::getNamedResource (r.identifier.c_str(), r.size);
        r.expectedFrames = i < 6 ? 81415 : 61062;
        r.rootNote = rootNotes[i];
        all.push_back (r);
    }
    return all;
}

std::unique_ptr<juce::AudioFormatReader> openReader (const Recording& r)
{
    return std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));
}

/** The 16-bit values of one channel, straight from the data chunk. */
std::vector<int> pcmChannel (const Recording& r, int channel)
{
    const auto [offset, size] = findWavChunk (r.data, r.size, "data");
    std::vector<int> values;
    for (int pos = offset + channel * 2; offset >= 0 && pos + 2 <= offset + size && pos + 2 <= r.size; pos += 4)
        values.push_back ((int16_t) juce::ByteOrder::littleEndianShort (r.data + pos));
    return values;
}

/** How far x[start .. start + window) is from repeating after lag samples: 0 when it repeats exactly, 1 when
    the two stretches are unrelated, 2 when one is the other inverted. */
double mismatch (const std::vector<double>& x, int start, int window, int lag)
{
    double difference = 0.0, energy = 0.0;
    for (int j = start; j < start + window; ++j)
    {
        const double a = x[(size_t) j], b = x[(size_t) (j + lag)];
        difference += (a - b) * (a - b);
        energy += a * a + b * b;
    }
    return energy > 0.0 ? difference / energy : 1.0;
}

struct Periodicity
{
    double hz = 0.0;             // refined repetition rate near the expected one; 0 when none within a semitone
    double mismatchAtPeriod = 1; // how well the note repeats at that period
    double mismatchAtHalf = 0;   // ... and at half and a third of it, which a note an octave or a twelfth
    double mismatchAtThird = 0;  //     too high would also repeat at
};

/** Searches the lags within a semitone of the expected period for the best repetition, refined by a parabola. */
Periodicity measurePeriodicity (const std::vector<double>& x, int start, int window, double expectedHz)
{
    const double expectedLag = fileRate / expectedHz;
    const int shortest = (int) std::floor (expectedLag / std::pow (2.0, 1.0 / 12.0));
    const int longest = (int) std::ceil (expectedLag * std::pow (2.0, 1.0 / 12.0));
    Periodicity p;
    if (start + window + longest + 1 > (int) x.size())
        return p;

    std::vector<double> m ((size_t) (longest + 2));
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        m[(size_t) lag] = mismatch (x, start, window, lag);
    const int best = (int) (std::min_element (m.begin() + shortest, m.begin() + longest + 1) - m.begin());
    if (best == shortest || best == longest)
        return p;

    const double a = m[(size_t) best - 1], b = m[(size_t) best], c = m[(size_t) best + 1];
    const double curvature = a - 2.0 * b + c;
    const double offset = curvature > 0.0 ? 0.5 * (a - c) / curvature : 0.0;
    p.hz = fileRate / (best + offset);
    p.mismatchAtPeriod = b;
    p.mismatchAtHalf = mismatch (x, start, window, (int) std::lround ((best + offset) / 2.0));
    p.mismatchAtThird = mismatch (x, start, window, (int) std::lround ((best + offset) / 3.0));
    return p;
}

double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** Two one-pole low-passes in a row: a fixed filter, so it moves no period. */
std::vector<double> lowPassed (std::vector<double> x, double hz)
{
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * hz / fileRate);
    for (int pass = 0; pass < 2; ++pass)
    {
        double y = 0.0;
        for (auto& v : x)
            v = y = v + (y - v) * a;
    }
    return x;
}
} // namespace

TEST (SampleFiles, AreStereo16BitPcmAt44100WithTheirLengths)
{
    for (const auto& r : recordings())
    {
        SCOPED_TRACE (r.identifier);
        ASSERT_NE (r.data, nullptr);

        const auto [fmt, fmtSize] = findWavChunk (r.data, r.size, "fmt ");
        ASSERT_GE (fmt, 0);
        ASSERT_GE (fmtSize, 16);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (r.data + fmt), 1); // integer PCM

        const auto reader = openReader (r);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, fileRate);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->lengthInSamples, r.expectedFrames);
        EXPECT_EQ (findWavChunk (r.data, r.size, "data").second, r.expectedFrames * 4);
    }
}

TEST (SampleFiles, StartAtOnceEndInSilenceAndNeverClip)
{
    for (const auto& r : recordings())
    {
        SCOPED_TRACE (r.identifier);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto pcm = pcmChannel (r, channel);
            ASSERT_EQ ((int) pcm.size(), r.expectedFrames);

            // Audible within the first millisecond, and loud within the first ten.
            const auto audible = std::find_if (pcm.begin(), pcm.end(), [] (int v) { return std::abs (v) >= 328; });
            EXPECT_LT (audible - pcm.begin(), 44);
            const auto onsetPeak = std::abs (*std::max_element (
                pcm.begin(), pcm.begin() + 441, [] (int a, int b) { return std::abs (a) < std::abs (b); }));
            EXPECT_GT (onsetPeak, 8000);

            // Faded out: the last 50 ms are below -60 dB and the very last frame is silent.
            for (auto v = pcm.end() - 2205; v != pcm.end(); ++v)
                ASSERT_LT (std::abs (*v), 33) << "frame " << (v - pcm.begin());
            EXPECT_EQ (pcm.back(), 0);

            const auto peak = std::abs (
                *std::max_element (pcm.begin(), pcm.end(), [] (int a, int b) { return std::abs (a) < std::abs (b); }));
            EXPECT_LT (peak, 32767);
        }
    }
}

TEST (SampleFiles, SoundAtTheirRootNotesFromTheirFirstPeriod)
{
    for (const auto& r : recordings())
    {
        SCOPED_TRACE (r.identifier);
        const auto left = pcmChannel (r, 0), right = pcmChannel (r, 1);
        ASSERT_EQ (left.size(), right.size());
        std::vector<double> mono (left.size());
        for (size_t n = 0; n < mono.size(); ++n)
            mono[n] = (left[n] + right[n]) / 65536.0;

        // The lowest harmonics alone as well: a sweep can leave the whole note in tune on average while they are
        // not, and they weigh most in the pitch a listener hears.
        auto lowest = lowPassed (mono, 800.0);
        const double expected = noteFrequency (r.rootNote);
        const auto centsAt = [&] (const std::vector<double>& x, double from, double to)
        {
            const int start = (int) (from * fileRate);
            const int window = (int) (to * fileRate) - start - (int) std::ceil (fileRate / expected * 1.06) - 2;
            const auto p = measurePeriodicity (x, start, window, expected);
            return p.hz > 0.0 ? 1200.0 * std::log2 (p.hz / expected) : 1200.0;
        };

        for (const auto* x : {&mono, &lowest})
        {
            SCOPED_TRACE (x == &mono ? "whole note" : "below 800 Hz");
            // Where a sixteenth note at 132 BPM sounds, then in short stretches through the sweeps into the
            // steady part.
            EXPECT_LT (std::abs (centsAt (*x, 0.02, 0.12)), 3.0) << "over 20 .. 120 ms";
            for (double from = 0.02; from < 0.9; from += 0.01)
                ASSERT_LT (std::abs (centsAt (*x, from, from + 0.05 + 1.0 / expected)), 3.0)
                    << "over 50 ms from " << from << " s";
        }

        // The steady part repeats at exactly the root's period, and not at half or a third of it: the note is not
        // an octave or a twelfth too high.
        for (double seconds : {0.65, 0.9})
        {
            SCOPED_TRACE ("at " + std::to_string (seconds) + " s");
            const auto p = measurePeriodicity (mono, (int) (seconds * fileRate), 4096, expected);
            ASSERT_GT (p.hz, 0.0) << "no period within a semitone of " << expected << " Hz";
            const double cents = 1200.0 * std::log2 (p.hz / expected);
            EXPECT_LT (std::abs (cents), 3.0) << p.hz << " Hz against " << expected << " Hz";
            EXPECT_LT (p.mismatchAtPeriod, 0.05);
            EXPECT_GT (p.mismatchAtHalf, 0.2);
            EXPECT_GT (p.mismatchAtThird, 0.2);
        }
    }
}
