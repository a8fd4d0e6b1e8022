/*
 * Times the whole block callback, the convolution and the oversampler on their own, and the
 * engine's preparation and sample loading. Setup and warm-up stand before the loop over state,
 * since the library times that loop alone. The five engine rows are registered for every pair of
 * rate and block size, under names that the summary builds again to find their times.
 */
#include "EngineBenchmarks.h"

#include "BusyPattern.h"

#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"
#include "support/Parameters.h"

#include "engine/ImpulseResponse.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace
{
// Audio seconds rendered per second of one core.
void reportRealTimeFactor (benchmark::State& state, int blockSize, double sampleRate)
{
    // The library multiplies this by the iterations and divides by the time taken: 512 / 48000 =
    // 0.01067 s of audio per 0.1 ms gives 106.7.
    state.counters["rtf"] =
        benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void processBlockBenchmark (benchmark::State& state, EngineRow chain, int blockSize, double sampleRate)
{

    ZarnixAudioProcessor processor;
    FixedTempoPlayHead tempo (138.0);
    processor.setPlayHead (&tempo);
    // Effects are switched off before prepareToPlay, which settles the engine on the current
    // values, so no glide runs into the timing.
    if (chain == EngineRow::noDelayOrReverb)
    {
        setPlainValue (processor, "delay", 0);
        setPlainValue (processor, "reverb", 0);
    }
    if (chain == EngineRow::noDistortion)
        setPlainValue (processor, "distortion", 0);
    // The pattern snapshot takes its length from this parameter, not from the 32 handed to
    // busyPattern.
    setPlainValue (processor, "patternLength", 1);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPattern (busyPattern (32));
    processor.setTransportPlaying (true, false);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // Let the reverb's loader thread install its response, then warm up.
    for (int i = 0; i < 20; ++i)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    for (auto _ : state)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize, sampleRate);
}

void convolutionAlone (benchmark::State& state, int blockSize, double sampleRate)
{
    const auto response = generateImpulseResponse (sampleRate);
    juce::AudioBuffer<float> ir (2, (int) response.left.size());
    ir.copyFrom (0, 0, response.left.data(), ir.getNumSamples());
    ir.copyFrom (1, 0, response.right.data(), ir.getNumSamples());

    juce::dsp::Convolution convolution;
    // Loading comes first because prepare makes the latest response active for the next process
    // call. Without trimming or normalising, the response keeps its full length and level.
    convolution.loadImpulseResponse (std::move (ir), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    // Prepared as the engine prepares its reverb: with its smallest partition.
    convolution.prepare ({sampleRate, (juce::uint32) std::max (blockSize, SynthEngine::smallestReverbPartition), 2});

    juce::AudioBuffer<float> buffer (2, blockSize);
    // A fixed seed gives the same noise in each run, from -0.1 to 0.1.
    juce::Random random (1);
    const auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
    };
    for (int i = 0; i < 20; ++i)
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // The timed loop works in place on its own output, so that filling the buffer is not timed.
    fill();

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize, sampleRate);
}

void oversamplingAlone (benchmark::State& state, int blockSize, double sampleRate)
{
    // The second 2 is an exponent: 2^2 = 4 times the rate, so a block of 512 becomes 2048 samples
    // per channel.
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                 true);
    oversampling.initProcessing ((size_t) blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // up points into the oversampler's own storage, which processSamplesDown reads back, so
        // the calls go in this order.
        auto up = oversampling.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampling.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize, sampleRate);
}

void prepareEngine (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    // One engine serves the whole loop: after the first iteration, a repeated prepare is timed.
    SynthEngine engine;
    for (auto _ : state)
        engine.prepare (sampleRate, 512);
}

void loadSamples (benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new engine per iteration starts without samples; building and destroying it is part of
        // the time.
        SynthEngine engine;
        engine.loadSamples();
        benchmark::DoNotOptimize (engine.samplesReady);
    }
}

} // namespace

std::string engineBenchmarkName (EngineRow row, int sampleRate, int blockSize)
{
    // Indexed by the row's integer value, so the order must match EngineRow. A finished name reads
    // convolution_alone/rate:48000/block:512.
    const char* const names[] = {"engine_all_effects", "engine_no_delay_reverb", "engine_no_distortion",
                                 "convolution_alone", "oversampling_alone"};
    return std::string (names[(int) row]) + "/rate:" + std::to_string (sampleRate) +
           "/block:" + std::to_string (blockSize);
}

void registerEngineBenchmarks()
{
    for (const int rate : benchmarkSampleRates)
        for (const int block : benchmarkBlockSizes)
            for (const auto row : {EngineRow::allEffects, EngineRow::convolution, EngineRow::oversampling,
                                   EngineRow::noDelayOrReverb, EngineRow::noDistortion})
            {
                const auto name = engineBenchmarkName (row, rate, block);
                // Captured by value, as the library calls this after the loops have ended.
                const auto run = [row, rate, block] (benchmark::State& state)
                {
                    if (row == EngineRow::convolution)
                        convolutionAlone (state, block, (double) rate);
                    else if (row == EngineRow::oversampling)
                        oversamplingAlone (state, block, (double) rate);
                    else
                        processBlockBenchmark (state, row, block, (double) rate);
                };
                benchmark::RegisterBenchmark (name.c_str(), run);
            }

    // Each Arg makes a benchmark of its own, and the rate arrives as state.range (0).
    benchmark::RegisterBenchmark ("prepareEngine", prepareEngine)
        ->Arg (44100)
        ->Arg (96000)
        ->ArgName ("rate")
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("loadSamples", loadSamples)->Unit (benchmark::kMillisecond);
}
