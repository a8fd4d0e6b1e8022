#include "support/Inspectors.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>

namespace
{
/** Keeps every run's time per iteration, so the summary can set the engine beside its framework parts. */
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                secondsPerIteration[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> secondsPerIteration;
};

void printSummary (const std::map<std::string, double>& times)
{
    const auto find = [&] (const std::string& name) -> double
    {
        const auto it = times.find (name);
        return it == times.end() ? 0.0 : it->second;
    };

    std::printf (
        "\nReal-time factor (seconds of audio per second of one core) and engine / (convolution + oversampling)\n");
    std::printf ("%6s %6s | %10s %10s %10s | %10s %10s | %7s %7s %7s\n", "rate", "block", "all", "no d/r", "no dist",
                 "conv", "oversmp", "all/c", "nodr/c", "nod/c");
    for (const int rate : {44100, 48000})
        for (const int block : {32, 64, 128, 512, 2048})
        {
            const auto suffix = "/block:" + std::to_string (block) + "/rate:" + std::to_string (rate);
            const double audio = (double) block / rate;
            const double all = find ("processBlockBenchmark/all_effects" + suffix);
            const double noDr = find ("processBlockBenchmark/no_delay_reverb" + suffix);
            const double noDist = find ("processBlockBenchmark/no_distortion" + suffix);
            const double conv = find ("convolutionAlone" + suffix);
            const double over = find ("oversamplingAlone" + suffix);
            const auto rtf = [&] (double t) { return t > 0.0 ? audio / t : 0.0; };
            const double parts = conv + over;
            const auto ratio = [&] (double t) { return parts > 0.0 ? t / parts : 0.0; };
            std::printf ("%6d %6d | %10.1f %10.1f %10.1f | %10.1f %10.1f | %7.2f %7.2f %7.2f\n", rate, block, rtf (all),
                         rtf (noDr), rtf (noDist), rtf (conv), rtf (over), ratio (all), ratio (noDr), ratio (noDist));
        }

    const double build = find ("buildUiState");
    const double push = find ("buildAndSerialiseUiState");
    if (push > 0.0)
        std::printf ("\nOne state push on the message thread: %.1f us (building %.1f us, JSON text %.1f us), "
                     "%.2f %% of its 33 ms interval\n",
                     push * 1.0e6, build * 1.0e6, (push - build) * 1.0e6, push / 0.033 * 100.0);
}

void printMemory()
{
    for (const double rate : {44100.0, 48000.0})
    {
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
        const size_t impulseBytes = 2 * (size_t) (rate * 2.25) * sizeof (float);

        std::printf ("\nEngine memory after prepare at %.0f Hz, blocks of 512:\n", rate);
        std::printf ("  samples          %10.2f MB\n", (double) sampleBytes / 1.0e6);
        std::printf ("  work buffers     %10.2f kB\n", (double) workBytes / 1.0e3);
        std::printf ("  delay lines      %10.2f kB\n", (double) delayBytes / 1.0e3);
        std::printf ("  impulse response %10.2f kB (as loaded; the convolution keeps its own partitions)\n",
                     (double) impulseBytes / 1.0e3);
        std::printf ("  the engine object itself %zu bytes\n", sizeof (SynthEngine));
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printSummary (reporter.secondsPerIteration);
    printMemory();
    benchmark::Shutdown();
    return 0;
}
