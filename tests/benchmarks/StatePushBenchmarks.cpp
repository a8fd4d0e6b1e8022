#include "support/FixedTempoPlayHead.h"
#include "support/Parameters.h"

#include <benchmark/benchmark.h>

// The message thread's share of one "state" push, which the editor makes every 33 ms: building the state and the
// framework's serialisation of it to the JSON text the page receives.

namespace
{
/** A processor whose state is as large as it gets: 32 notes with fractional values, a full scope of real output. */
std::unique_ptr<ZarnixAudioProcessor> playingProcessor()
{
    auto processor = std::make_unique<ZarnixAudioProcessor>();
    setPlainValue (*processor, "patternLength", 1);
    processor->prepareToPlay (44100.0, 512);
    zarnix::PatternState pattern;
    for (int i = 0; i < 32; ++i)
    {
        auto& step = pattern.steps[(size_t) i];
        step.note = 36 + (i * 5) % 24;
        step.velocity = 0.51f + 0.013f * (float) i;
        step.gate = 0.33f + 0.017f * (float) i;
        step.accent = i % 3 == 0;
        step.slide = i % 4 == 1;
    }
    processor->setPattern (pattern);
    processor->setTransportPlaying (true, true);

    FixedTempoPlayHead tempo (132.0);
    processor->setPlayHead (&tempo);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        midi.clear();
        processor->processBlock (buffer, midi);
    }
    processor->setPlayHead (nullptr);
    return processor;
}

void buildUiState (benchmark::State& state)
{
    const auto processor = playingProcessor();
    for (auto _ : state)
        benchmark::DoNotOptimize (processor->buildUiState());
}

void buildAndSerialiseUiState (benchmark::State& state)
{
    const auto processor = playingProcessor();
    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto text = juce::JSON::toString (processor->buildUiState(), true);
        bytes = text.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (text.getCharPointer());
    }
    state.counters["json_bytes"] = (double) bytes;
}
} // namespace

BENCHMARK (buildUiState)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildAndSerialiseUiState)->Unit (benchmark::kMicrosecond);
