#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>

// For tests that run beside a message thread: every wait is for a condition, with a deadline far beyond what the
// condition needs, so a slow machine only makes a test slower.

constexpr double generousDeadlineSeconds = 60.0;

/** Runs a function on the message thread and returns its result. */
template <typename Function> auto onMessageThread (Function&& function)
{
    if constexpr (std::is_void_v<decltype (function())>)
        juce::MessageManager::callSync (std::forward<Function> (function));
    else
    {
        auto result = juce::MessageManager::callSync (std::forward<Function> (function));
        return std::move (*result);
    }
}

/** Polls a condition, evaluated on the message thread, until it holds or the deadline passes. */
inline bool waitUntil (const std::function<bool()>& condition, double deadlineSeconds = generousDeadlineSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (deadlineSeconds);
    for (;;)
    {
        if (onMessageThread (condition))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

/** Counts ticks of a message-thread timer of the given period: waiting for a number of them shows that another
    timer of the same period has had as many chances to fire. */
class TickCounter : private juce::Timer
{
public:
    explicit TickCounter (int periodMs)
    {
        onMessageThread ([this, periodMs] { startTimer (periodMs); });
    }
    ~TickCounter() override
    {
        onMessageThread ([this] { stopTimer(); });
    }

    bool waitForTicks (int count)
    {
        const int target = ticks.load() + count;
        return waitUntil ([this, target] { return ticks.load() >= target; });
    }

private:
    void timerCallback() override { ++ticks; }

    std::atomic<int> ticks{0};
};
