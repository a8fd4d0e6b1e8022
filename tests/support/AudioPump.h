/*
 * Drives a processor's processBlock from a background thread that runs from construction until
 * stop(), which the destructor also calls. The thread reports to the test only through atomics, so
 * the getters may be called while it runs. The processor is held by reference and must outlive the
 * pump.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

/** An audio thread for a test: processes blocks of a prepared processor at about real time, as a host's device
    would, and counts them. */
class AudioPump
{
public:
    /* One period is the playing time of a block: 512 samples at 44100 Hz give about 11.6 ms. */
    AudioPump (juce::AudioProcessor& p, double sampleRate, int blockSize)
        : processor (p), period (std::chrono::duration<double> (blockSize / sampleRate)), buffer (2, blockSize)
    {
        thread = std::thread (
            [this]
            {
                auto next = std::chrono::steady_clock::now();
                juce::MidiBuffer midi;
                while (!stopping.load())
                {
                    midi.clear();
                    processor.processBlock (buffer, midi);
                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                        {
                            const auto level = std::abs (buffer.getSample (ch, i));
                            /* Written as a negation so that NaN, which fails every comparison,
                               also counts as out of range. */
                            if (!(level <= 1.0f))
                                outOfRange = true;
                            else if (level > loudest.load (std::memory_order_relaxed))
                                loudest.store (level, std::memory_order_relaxed);
                        }
                    ++blocks;
                    /* Each deadline follows from the last one, not from the current time, so a
                       late block is caught up and delays do not add up. */
                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                    std::this_thread::sleep_until (next);
                }
            });
    }

    ~AudioPump() { stop(); }

    void stop()
    {
        stopping = true;
        /* After the first stop() the thread is no longer joinable, so the destructor's call does
           nothing more. */
        if (thread.joinable())
            thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }
    bool sawOutputOutOfRange() const { return outOfRange.load(); }
    /** The loudest output sample so far, as a host's meter would show it. */
    float loudestOutput() const { return loudest.load(); }

private:
    juce::AudioProcessor& processor;
    std::chrono::duration<double> period;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> stopping{false}, outOfRange{false};
    std::atomic<int> blocks{0};
    std::atomic<float> loudest{0.0f};
    std::thread thread;
};
