#pragma once

#include "Biquad.h"
#include "Compressor.h"
#include "EngineSettings.h"
#include "SampleSlot.h"
#include "ShaperTable.h"
#include "Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** Looks an embedded resource up by identifier: its bytes and size, or null and size 0. */
using ResourceLookup = const char* (*) (const char* resourceName, int& dataSizeInBytes);

/** The monophonic sample synthesizer: one main voice and a ring of eight release tails feeding a fixed chain of
    drive, oversampled waveshaper, resonant low-pass with accent envelope, tone equaliser, delay, convolution
    reverb, glue compressor, output gain and limiter.

    Allocates only in its constructor, loadSamples and prepare; takes no lock. The audio thread calls
    setParameters, the note operations and render; the message thread only takePeak, copyScope and samplesReady. */
class SynthEngine
{
public:
    static constexpr int numSampleSlots = 20;
    static constexpr int numTailVoices = 8;
    static constexpr int scopeSize = 1024;
    static constexpr int shaperTableSize = shaperTableEntries;
    static constexpr int maxHeldNotes = 128;

    /** The reverb partitions its response by the block size it is prepared for; tiny host blocks would make tens of
        thousands of partitions, so it is prepared for at least this many samples (shorter chunks cost no latency). */
    static constexpr int smallestReverbPartition = 64;

    SynthEngine();
    ~SynthEngine();

    /** Decodes the twenty embedded one-shots; samplesReady is true only when all twenty decoded. */
    void loadSamples();

    /** The same from another resource table. */
    void loadSamples (ResourceLookup lookup);

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset();
    int latencySamples() const;
    void setParameters (const EngineSettings& newSettings);

    void noteOn (int note, float velocity);
    void noteOff (int note);
    void allNotesOff();
    void setPitchBend (float value);

    /** Overwrites samples startSample .. startSample + numSamples - 1 of channels 0 and 1 (a one-channel buffer
        gets the mono mix). Writes nothing before the first prepare. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** The block callback's form of render, for the stretches between a block's events, in order: the voices,
        drive, filters and delay run for each stretch, and the reverb, dynamics and output for the stretches
        together, when finishBlock is called or a chunk of the largest block size is full. The convolution then
        sees the block whole: each stretch handed to it alone would cost it a transform of its own. */
    void renderStretch (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Writes what renderStretch left pending into the buffer; call once the block's last stretch is rendered. */
    void finishBlock (juce::AudioBuffer<float>& buffer);

    /** The largest output magnitude since the previous call; resets it to 0. */
    float takePeak();

    /** The 1024 most recent mono output samples, oldest first. */
    juce::Array<juce::var> copyScope() const;

private:
    friend struct SynthEngineInspector; // white-box access for the tests

    void removeHeldNote (int note);
    void pushHeldNote (int note);
    int topHeldNote() const;
    double noteToRate (int note) const;
    void startRelease (Voice& voice, double seconds);
    // A voice's one-shot as the per-sample loop reads it, looked up once per chunk.
    struct VoiceSource
    {
        const float* left;
        const float* right;
        int frames;
    };
    VoiceSource sourceOf (const Voice& voice) const;
    StereoFrame stepVoice (Voice& voice, const VoiceSource& source) const;
    StereoFrame renderVoice (Voice& voice);
    // The main voice written over the chunk, and each sounding tail added to it, voice after voice: per sample,
    // the same sum in the same order as all voices sample by sample.
    void renderMainVoice (float* left, float* right, int numSamples);
    void addTailVoice (Voice& voice, float* left, float* right, int numSamples);
    static float interpolate (const float* data, int frames, double position);
    static float readSample (const SampleSlot& slot, int channel, double position);

    void renderVoicesAndFilters (int offset, int numSamples);
    void renderReverbAndDynamics (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void rebuildShaperTable();
    void resetSmoothersToTargets();
    void updateVoiceRateConstants();
    static void settleDcBlocker (Biquad& blocker);

    std::array<SampleSlot, numSampleSlots> samples;

public:
    bool samplesReady = false; // written once, by loadSamples during construction

private:
    EngineSettings settings;
    double sampleRate = 44100.0;
    int32_t currentNote = -1;
    float lastVelocity = 0.8f;
    float accentVelocity = 0.8f;
    Voice mainVoice;
    std::array<Voice, numTailVoices> tailVoices;
    uint64_t tailWriteIndex = 0;
    double filterEnvTime = 10.0; // seconds since the last retrigger; 10 s = the envelope has ended
    double pitchBend = 0.0;
    double resonanceDb = 4.0;
    double driveGain = 1.0;
    double outputGain = 1.0;
    double delaySend = 0.3;
    double reverbSend = 0.34;
    double smoothCoef18ms = 0.001;
    double smoothCoef22ms = 0.001;
    double glideCoef = 0.001;
    double samplePeriod = 0.0; // 1 / sampleRate
    double settleCoef = 0.0;   // one-pole coefficient of a voice's 6 ms approach to its level
    ShaperTable shaperTable{};
    ShaperSegments shaperSegments{}; // the same curve as the render chain reads it
    float shaperTableDrive = -1.0f;
    bool shaperTableDistortion = false;
    int32_t maxBlockSize = 512;
    std::array<int32_t, maxHeldNotes> noteStack{};
    int32_t heldNoteCount = 0;
    std::array<Biquad, 8> filters{};
    // High-passes that keep the output centred on zero: one takes out the offset that the asymmetric waveshaper
    // adds, before the filters; the other the little that the compressor and limiter make of a lopsided waveform.
    Biquad shaperDcBlocker;
    Biquad outputDcBlocker;
    Compressor glueCompressor;
    Compressor limiter;
    juce::dsp::Oversampling<float> oversampling;
    juce::dsp::Convolution reverb;
    juce::AudioBuffer<float> voiceBuffer;
    juce::AudioBuffer<float> reverbBuffer;
    juce::AudioBuffer<float> mixBuffer;
    std::vector<float> cutoffPerSample;
    struct LowPassDesign
    {
        double b0, b1, a1, a2; // b2 = b0
    };
    std::vector<LowPassDesign> lowPassPerSample; // filter 0's coefficients for each sample of a chunk
    std::vector<double> glueLevels;              // the glue compressor's level for each sample of a chunk
    std::vector<float> delayLineL;
    std::vector<float> delayLineR;
    uint64_t delayWriteIndex = 0;
    // Stretches that renderStretch ran up to the reverb: samples 0 .. pendingCount - 1 of the reverb and mix
    // buffers, bound for pendingBuffer from pendingStart on.
    juce::AudioBuffer<float>* pendingBuffer = nullptr;
    int pendingStart = 0;
    int pendingCount = 0;
    std::atomic<float> peakLevel{0.0f};
    std::array<std::atomic<float>, scopeSize> scopeBuffer{};
    std::atomic<uint32_t> scopeWritePosition{0};

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};
