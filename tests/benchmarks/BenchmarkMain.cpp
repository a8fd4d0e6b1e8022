/*
 * Runs the registered benchmarks, then prints real-time factors and the engine's memory use.
 * CollectingReporter passes results on to the console and keeps their times in seconds by
 * benchmark name; printSummary looks them up with the names engineBenchmarkName builds, so
 * registration and lookup must agree on them. A missing time comes back as 0 and marks a benchmark
 * without a result. printMemory is independent of the timings: it builds engines afresh and adds
 * up their buffers.
 */
#include "EngineBenchmarks.h"

#include "support/Inspectors.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
/** Keeps every run's time per iteration, so the summary can set the engine beside its framework parts. With
    repetitions (--benchmark_repetitions, best with --benchmark_enable_random_interleaving) it takes the median;
    with --benchmark_report_aggregates_only it takes the library's own median of the repetitions. */
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;
            // Times arrive per iteration in the benchmark's own unit; 2.5 ms divided by 1000 is
            // kept as 0.0025 s, so rows with different units compare.
            const auto seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            if (run.run_type == Run::RT_Iteration)
                secondsPerIteration[run.run_name.function_name].push_back (seconds);
            else if (run.aggregate_name == "median")
                reportedMedians[run.run_name.function_name] = {seconds, (size_t) run.repetitions};
        }
        ConsoleReporter::ReportRuns (runs);
    }

    // Single runs take precedence over the library's median, and 0.0 stands for no result. Four
    // runs give the mean of the second and third sorted times, three the middle one.
    double median (const std::string& name) const
    {
        const auto it = secondsPerIteration.find (name);
        if (it == secondsPerIteration.end() || it->second.empty())
        {
            const auto reported = reportedMedians.find (name);
            return reported == reportedMedians.end() ? 0.0 : reported->second.first;
        }
        auto times = it->second;
        std::sort (times.begin(), times.end());
        const auto n = times.size();
        return n % 2 == 1 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    }

    /** The number of runs behind the medians: the most that any one benchmark had. */
    size_t runsPerMedian() const
    {
        size_t most = 0;
        for (const auto& [name, times] : secondsPerIteration)
            most = std::max (most, times.size());
        for (const auto& [name, reported] : reportedMedians)
            most = std::max (most, reported.second);
        return most;
    }

private:
    std::map<std::string, std::vector<double>> secondsPerIteration;
    std::map<std::string, std::pair<double, size_t>> reportedMedians; // seconds, repetitions
};

// Build settings decide, except for the shared library, whose presence is tested once by opening
// it; the static keeps the answer for later calls.
const char* fftBackEnd()
{
#if JUCE_DSP_USE_STATIC_FFTW
    return "FFTW, linked in";
#elif JUCE_DSP_USE_SHARED_FFTW
    // JUCE opens the library under this name for every FFT it makes and uses its own FFT when that fails.
    static const bool found = juce::DynamicLibrary().open ("libfftw3f.so");
    return found ? "FFTW, opened at run time" : "JUCE's own (FFTW was asked for but libfftw3f.so is missing)";
#else
    return "JUCE's own";
#endif
}

void printSummary (const CollectingReporter& reporter)
{
    std::printf ("\nReal-time factor (seconds of audio per second of one core; median of %zu run(s)). FFT: %s.\n",
                 reporter.runsPerMedian(), fftBackEnd());
    std::printf ("engine: the block callback with a busy 32-step pattern, every effect on; floor: the convolution "
                 "and the oversampler alone.\n");
    std::printf ("%6s %6s | %9s | %9s %9s %9s | %12s | %9s %9s\n", "rate", "block", "engine", "conv", "oversmp",
                 "floor", "engine/floor", "no d/r", "no dist");
    for (const int rate : benchmarkSampleRates)
        for (const int block : benchmarkBlockSizes)
        {
            const auto time = [&] (EngineRow row) { return reporter.median (engineBenchmarkName (row, rate, block)); };
            // A block of 512 at 44100 Hz holds 11.61 ms of audio; rendered in 0.1161 ms it gives a
            // factor of 100. A missing time gives 0.
            const double audio = (double) block / rate;
            const auto rtf = [&] (double t) { return t > 0.0 ? audio / t : 0.0; };
            const double engine = time (EngineRow::allEffects);
            const double conv = time (EngineRow::convolution);
            const double over = time (EngineRow::oversampling);
            // Times add up, factors do not: two parts at 100 each make a floor of 50. With one
            // part missing there is no floor.
            const double floor = conv > 0.0 && over > 0.0 ? conv + over : 0.0;
            if (engine <= 0.0 && floor <= 0.0)
                continue; // not measured in this run (--benchmark_filter)
            // engine/floor divides times, so 1.50 means the engine takes half as long again as its
            // two framework parts.
            std::printf ("%6d %6d | %9.1f | %9.1f %9.1f %9.1f | %12.2f | %9.1f %9.1f\n", rate, block, rtf (engine),
                         rtf (conv), rtf (over), rtf (floor), floor > 0.0 ? engine / floor : 0.0,
                         rtf (time (EngineRow::noDelayOrReverb)), rtf (time (EngineRow::noDistortion)));
        }

    const double build = reporter.median ("buildUiState");
    const double push = reporter.median ("buildAndSerialiseUiState");
    // The push contains the build, so the JSON share is their difference. A push of 330 us is
    // 0.00033 / 0.033 * 100 = 1.00 % of the interval.
    if (push > 0.0)
        std::printf ("\nOne state push on the message thread: %.1f us (building %.1f us, JSON text %.1f us), "
                     "%.2f %% of its 33 ms interval\n",
                     push * 1.0e6, build * 1.0e6, (push - build) * 1.0e6, push / 0.033 * 100.0);
}

void printMemory()
{
    for (const double rate : {44100.0, 48000.0})
    {
        // A fresh engine for each rate, so sizes from the first cannot carry over into the second.
        SynthEngine engine;
        engine.loadSamples();
        engine.prepare (rate, 512);

        size_t sampleBytes = 0;
        for (const auto& slot : SynthEngineInspector::samples (engine))
            sampleBytes +=
                (size_t) slot.buffer.getNumChannels() * (size_t) slot.buffer.getNumSamples() * sizeof (float);
        const auto bufferBytes = [] (const juce::AudioBuffer<float>& b)
        { return (size_t) b.getNumChannels() * (size_t) b.getNumSamples() * sizeof (float); };
        const size_t workBytes = bufferBytes (SynthEngineInspector::voiceBuffer (engine)) +
                                 bufferBytes (SynthEngineInspector::reverbBuffer (engine)) +
                                 bufferBytes (SynthEngineInspector::mixBuffer (engine)) +
                                 SynthEngineInspector::cutoffPerSample (engine).size() * sizeof (float);
        const size_t delayBytes =
            (SynthEngineInspector::delayLineL (engine).size() + SynthEngineInspector::delayLineR (engine).size()) *
            sizeof (float);
        // Computed from the length, not read from the engine: at 44100 Hz, 99225 samples per
        // channel times 2 channels and 4 bytes are 793.80 kB.
        const size_t impulseBytes = 2 * (size_t) (rate * 2.25) * sizeof (float);

        std::printf ("\nEngine memory after prepare at %.0f Hz, blocks of 512:\n", rate);
        std::printf ("  samples          %10.2f MB\n", (double) sampleBytes / 1.0e6);
        std::printf ("  work buffers     %10.2f kB\n", (double) workBytes / 1.0e3);
        std::printf ("  delay lines      %10.2f kB\n", (double) delayBytes / 1.0e3);
        std::printf ("  impulse response %10.2f kB (as loaded; the convolution keeps its own partitions)\n",
                     (double) impulseBytes / 1.0e3);
        // Counts the members alone; the heap blocks listed above come on top.
        std::printf ("  the engine object itself %zu bytes\n", sizeof (SynthEngine));
    }
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE's message manager must exist before a processor with its parameter tree is built, and
    // must outlive the last one.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    registerEngineBenchmarks();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printSummary (reporter);
    printMemory();
    benchmark::Shutdown();
    return 0;
}
