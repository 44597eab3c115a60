#pragma once

#include <functional>

// Retries of a failed download: waits that double from the first delay, up to a number of retries,
// counted in the scheduler's time (so a scripted frame time drives them).
class RetrySchedule {
public:
    static constexpr float kFirstDelaySeconds = 1.0f;
    static constexpr int kMaxRetries = 5;

    RetrySchedule() = default;
    ~RetrySchedule();
    RetrySchedule(const RetrySchedule&) = delete;
    RetrySchedule& operator=(const RetrySchedule&) = delete;

    // Runs the action after the next wait; false, running nothing, when the retries are used up.
    bool Schedule(std::function<void()> action);
    // For a wait without end (a server that must come back): once the retries are used up, every
    // further retry waits the last delay again.
    void ScheduleKeepingLastDelay(std::function<void()> action);
    // After a success: the next failure waits the first delay again.
    void Reset();
    void Cancel();
    int GetRetries() const { return _retries; }
    bool IsWaiting() const { return _waiting; }
    // The wait of the next retry.
    float NextDelay() const;

private:
    void tick(float dt);

    std::function<void()> _action;
    float _remaining = 0.0f;
    int _retries = 0;
    bool _waiting = false;
};
