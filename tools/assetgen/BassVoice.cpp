#include "BassVoice.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace assetgen
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double outputRate = 44100.0;
constexpr int oversampling = 4; // drive, folding and sync are rendered well above the audible band
constexpr double innerRate = outputRate * oversampling;
constexpr int decimatorTaps = 255;
constexpr double peakTarget = 0.89; // about -1 dBFS
constexpr double endFadeShare = 0.3;
// Every sweep (filter envelope, pulse width, sync ratio, fold gain, pitch drop) comes smoothly to rest by then, so
// the rest of the note is a steady tone at exactly its pitch: a moving filter also moves the partials' phases.
constexpr double settleSeconds = 0.6;
// How often, and up to which frequency, the harmonics' phases are followed and held.
constexpr int analysisHop = 64;
constexpr double analysisTopHz = 5000.0;

double frac (double x) { return x - std::floor (x); }

/** The usual two-sample polynomial correction that removes most of a naive step's aliasing. */
double polyBlep (double t, double dt)
{
    if (t < dt)
    {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

/** An exponential fall from 1 with the given time constant, eased onto exactly 0 at settleAt. */
double settling (double time, double t, double settleAt = settleSeconds)
{
    if (t >= settleAt)
        return 0.0;
    const double ease = std::cos (0.5 * pi * t / settleAt);
    return std::exp (-t / std::max (time, 1.0e-6)) * ease * ease;
}

double towards (double start, double end, double time, double t) { return end + (start - end) * settling (time, t); }

/** Deterministic white noise, the same on every platform. */
struct Noise
{
    uint32_t state;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double) state / 2147483648.0 - 1.0;
    }
};

double renderLayer (const Layer& layer, double masterPhase, double masterStep, double t)
{
    const double phase = frac (layer.ratio * masterPhase);
    const double dt = layer.ratio * masterStep;
    const double shape = towards (layer.shapeStart, layer.shapeEnd, layer.shapeTime, t);

    switch (layer.wave)
    {
        case Wave::none:
            return 0.0;
        case Wave::saw:
            // Falling, so that its fundamental is in phase with the square's and the sub sine's and they add up.
            return 1.0 - 2.0 * phase + polyBlep (phase, dt);
        case Wave::square:
        case Wave::pulse:
        {
            const double width = layer.wave == Wave::square ? 0.5 : std::clamp (shape, 0.05, 0.95);
            double y = phase < width ? 1.0 : -1.0;
            y += polyBlep (phase, dt);
            y -= polyBlep (frac (phase + 1.0 - width), dt);
            return y - (2.0 * width - 1.0); // no offset whatever the width
        }
        case Wave::triangle:
            return 1.0 - 4.0 * std::abs (phase - 0.5);
        case Wave::sine:
            return std::sin (2.0 * pi * phase);
        case Wave::sweptSync:
            // Faded by the falling ramp, the restart at every cycle is continuous.
            return (1.0 - phase) * std::sin (2.0 * pi * shape * phase);
        case Wave::foldedSine:
            return std::sin (shape * std::sin (2.0 * pi * phase));
    }
    return 0.0;
}

double saturate (double x, double drive, double bias)
{
    if (drive <= 1.0 && std::abs (bias) < 1.0e-12)
        return x;
    return (std::tanh (drive * (x + bias)) - std::tanh (drive * bias)) / std::tanh (drive);
}

/** Four one-pole stages with global feedback, solved without a delay in the loop; the input saturates. */
struct LadderFilter
{
    double s[4] = {};

    double process (double input, double cutoff, double resonance)
    {
        const double g = std::tan (pi * cutoff / innerRate);
        const double bigG = g / (1.0 + g);
        const double k = 4.0 * resonance;
        double sum = 0.0;
        for (double state : s)
            sum = sum * bigG + state / (1.0 + g);
        const double g4 = bigG * bigG * bigG * bigG;
        const double estimate = (g4 * input + sum) / (1.0 + k * g4);
        double x = std::tanh (input - k * estimate);
        for (double& state : s)
        {
            const double v = (x - state) * bigG;
            const double y = v + state;
            state = y + v;
            x = y;
        }
        return x * (1.0 + 0.5 * k); // make up the level that feedback takes from the pass band
    }
};

/** A trapezoidal state-variable filter's low-pass output. */
struct StateVariableFilter
{
    double ic1 = 0.0, ic2 = 0.0;

    double process (double input, double cutoff, double resonance)
    {
        const double g = std::tan (pi * cutoff / innerRate);
        const double k = 2.0 - 2.0 * resonance;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return v2;
    }
};

double filterEnvelope (const Recipe& r, double t)
{
    const double rise = r.envAttack > 0.0 ? 1.0 - std::exp (-t / r.envAttack) : 1.0;
    return rise * settling (r.envDecay, t);
}

double ampEnvelope (const Recipe& r, double t)
{
    double rise = 1.0;
    if (t < r.ampAttack)
    {
        const double x = std::sin (0.5 * pi * t / r.ampAttack);
        rise = x * x;
    }
    const double decay = (1.0 - r.ampPunch) * std::exp (-t / r.ampDecay) + r.ampPunch * std::exp (-t / r.ampPunchTime);
    return rise * decay;
}

/** The voice at the inner rate, long enough for the decimator to reach the last output frame. */
std::vector<double> renderInner (const Recipe& r, unsigned int noiseSeed)
{
    const size_t length = (size_t) r.frames * oversampling + decimatorTaps;
    std::vector<double> out (length);
    const double f0 = noteFrequency (r.rootNote);
    Noise noise{noiseSeed * 2654435761u + 1u};
    LadderFilter ladder;
    StateVariableFilter svf;
    double clickState = 0.0;
    double phase = 0.0;

    for (size_t i = 0; i < length; ++i)
    {
        const double t = (double) i / innerRate;
        const double drop = r.pitchDropSemitones * settling (r.pitchDropTime, t, r.pitchDropEnd);
        const double step = f0 * std::pow (2.0, drop / 12.0) / innerRate;

        double x = r.layerA.level * renderLayer (r.layerA, phase, step, t) +
                   r.layerB.level * renderLayer (r.layerB, phase, step, t) + r.subSine * std::sin (2.0 * pi * phase);

        if (r.clickLevel > 0.0)
        {
            clickState += 0.35 * (noise.next() - clickState);
            x += r.clickLevel * clickState * std::exp (-t / r.clickTime);
        }

        x = saturate (x, r.drive, r.asymmetry);

        const double cutoff =
            std::min (18000.0, f0 * r.cutoffRatio * std::pow (2.0, r.envOctaves * filterEnvelope (r, t)));
        x = r.filter == FilterType::ladder24 ? ladder.process (x, cutoff, r.resonance)
                                             : svf.process (x, cutoff, r.resonance);

        if (r.postDrive > 0.0)
            x = std::tanh (r.postDrive * x) / std::tanh (r.postDrive);

        out[i] = x * ampEnvelope (r, t);
        phase = frac (phase + step);
    }
    return out;
}

std::vector<double> makeDecimator()
{
    // Blackman-windowed sinc, cut off just below 20 kHz.
    std::vector<double> h (decimatorTaps);
    const double cutoff = 19500.0 / innerRate;
    const int centre = decimatorTaps / 2;
    double sum = 0.0;
    for (int n = 0; n < decimatorTaps; ++n)
    {
        const int m = n - centre;
        const double sinc = m == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * m) / (pi * m);
        const double w = 0.42 - 0.5 * std::cos (2.0 * pi * n / (decimatorTaps - 1)) +
                         0.08 * std::cos (4.0 * pi * n / (decimatorTaps - 1));
        h[(size_t) n] = sinc * w;
        sum += h[(size_t) n];
    }
    for (auto& c : h)
        c /= sum;
    return h;
}

/** The voice at the output rate, decimated and without offset, before its fade and normalisation. */
std::vector<double> renderOutput (const Recipe& recipe, unsigned int noiseSeed)
{
    const auto inner = renderInner (recipe, noiseSeed);
    const auto h = makeDecimator();
    const int centre = decimatorTaps / 2;
    std::vector<double> out ((size_t) recipe.frames);

    // Output frame n is centred on inner sample n * oversampling, so the note still starts at frame 0.
    for (int n = 0; n < recipe.frames; ++n)
    {
        double acc = 0.0;
        for (int k = 0; k < decimatorTaps; ++k)
        {
            const long index = (long) n * oversampling + centre - k;
            if (index >= 0)
                acc += h[(size_t) k] * inner[(size_t) index];
        }
        out[(size_t) n] = acc;
    }

    // Saturation with a bias leaves a small offset; a gentle high-pass takes it out.
    const double r = 1.0 - 2.0 * pi * 8.0 / outputRate;
    double previousIn = 0.0, previousOut = 0.0;
    for (auto& x : out)
    {
        const double y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
    return out;
}

using Complex = std::complex<double>;

/** The root's harmonics in a render, every analysisHop-th frame from frame 0 to lastFrame: each harmonic's level and
    phase against a steady tone at the root, seen through a Hann window two periods long, whose spectral zeros fall
    on the neighbouring harmonics. Frames too close to either end for a whole window take the nearest whole one. */
struct HarmonicTrack
{
    int harmonics = 0;
    int firstWhole = 0;                     // first frame whose window lies inside the render
    std::vector<std::vector<Complex>> bins; // [frame][harmonic - 1]: amplitude and phase
};

HarmonicTrack trackHarmonics (const std::vector<double>& x, double f0, int lastFrame)
{
    const int window = (int) std::lround (2.0 * outputRate / f0);
    const double w0 = 2.0 * pi * f0 / outputRate;
    HarmonicTrack track;
    track.harmonics = std::max (1, (int) (analysisTopHz / f0));
    track.firstWhole = (window / 2 + analysisHop - 1) / analysisHop;

    std::vector<double> hann ((size_t) window);
    double hannSum = 0.0;
    for (int m = 0; m < window; ++m)
    {
        hann[(size_t) m] = 0.5 - 0.5 * std::cos (2.0 * pi * (m + 0.5) / window);
        hannSum += hann[(size_t) m];
    }

    const int lastWhole = ((int) x.size() - window + window / 2) / analysisHop * analysisHop;
    for (int centre = 0; centre <= lastFrame; centre += analysisHop)
    {
        const int first = std::clamp (centre, track.firstWhole * analysisHop, lastWhole) - window / 2;
        std::vector<Complex> bins ((size_t) track.harmonics);
        for (int k = 1; k <= track.harmonics; ++k)
        {
            // Against the harmonic in absolute time, so a steady note gives the same value in every frame.
            const Complex step = std::polar (1.0, -w0 * k);
            Complex rotor = std::polar (1.0, -w0 * k * first), sum = 0.0;
            for (int m = 0; m < window; ++m)
            {
                sum += rotor * (x[(size_t) (first + m)] * hann[(size_t) m]);
                rotor *= step;
            }
            bins[(size_t) k - 1] = sum * (2.0 / hannSum);
        }
        track.bins.push_back (std::move (bins));
    }
    return track;
}

/** Holds each harmonic at the phase it has once the note has started, through the sweeps that would move it,
    leaving its level alone, and with it everything in the render that is not a harmonic of the root (the click,
    the noise). The first period, which the track cannot see whole, is left as it is. */
void lockHarmonicPhases (std::vector<double>& x, double f0, int settledFrame)
{
    const int lastFrame = (int) x.size() - 1;
    const auto track = trackHarmonics (x, f0, lastFrame);
    const size_t frames = track.bins.size();
    const auto harmonics = (size_t) track.harmonics;
    const auto first = (size_t) track.firstWhole;
    const auto settled = std::min ((size_t) (settledFrame / analysisHop), frames - 1);

    // Each harmonic's phase, unwrapped from frame to frame, as a turn away from its phase at the first whole
    // frame; after the sweeps have settled it turns no further.
    std::vector<std::vector<double>> turn (frames, std::vector<double> (harmonics, 0.0));
    for (size_t j = first + 1; j < frames; ++j)
        for (size_t k = 0; k < harmonics; ++k)
            turn[j][k] = j > settled ? turn[j - 1][k]
                                     : turn[j - 1][k] + std::arg (track.bins[j][k] * std::conj (track.bins[j - 1][k]));

    const double w0 = 2.0 * pi * f0 / outputRate;
    for (int n = (int) first * analysisHop; n <= lastFrame; ++n)
    {
        const double p = (double) n / analysisHop;
        const auto i = std::min ((size_t) p, frames - 1);
        const auto i1 = std::min (i + 1, frames - 1);
        const double f = p - (double) i;
        double change = 0.0;
        for (size_t k = 0; k < harmonics; ++k)
        {
            const Complex bin = track.bins[i][k] + (track.bins[i1][k] - track.bins[i][k]) * f;
            const double back = turn[i][k] + (turn[i1][k] - turn[i][k]) * f;
            change += std::real (bin * (std::polar (1.0, -back) - 1.0) * std::polar (1.0, w0 * (double) (k + 1) * n));
        }
        x[(size_t) n] += change;
    }
}
} // namespace

double noteFrequency (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

std::vector<float> renderVoice (const Recipe& recipe, unsigned int noiseSeed)
{
    auto out = renderOutput (recipe, noiseSeed);

    // A moving filter delays each harmonic by its own changing amount (a moving pulse width or fold shifts them
    // as well), which bends the note's pitch for as long as the sweep lasts: flat while a low-pass closes, sharp
    // while it opens. Holding every harmonic at its phase keeps the note at its root from its first period on.
    const double f0 = noteFrequency (recipe.rootNote);
    lockHarmonicPhases (out, f0, (int) std::ceil ((settleSeconds + 2.0 / f0) * outputRate));

    const int fadeStart = (int) (recipe.frames * (1.0 - endFadeShare));
    for (int n = fadeStart; n < recipe.frames; ++n)
    {
        const double c = std::cos (0.5 * pi * (n - fadeStart) / (double) (recipe.frames - 1 - fadeStart));
        out[(size_t) n] *= c * c * c * c;
    }

    double peak = 0.0;
    for (double x : out)
        peak = std::max (peak, std::abs (x));

    std::vector<float> result (out.size());
    const double gain = peak > 0.0 ? peakTarget / peak : 0.0;
    std::transform (out.begin(), out.end(), result.begin(), [gain] (double x) { return (float) (x * gain); });
    return result;
}
} // namespace assetgen
