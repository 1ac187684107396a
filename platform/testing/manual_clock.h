#pragma once
// A clock for tests: Sleep advances its time at once, and Advance runs every timer that
// falls due, in time order, so a whole timed sequence runs in microseconds and always the
// same way. Installed with platform::ScopedClock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/clock.h"

namespace platform {

class ManualClock : public Clock {
  public:
    explicit ManualClock(std::uint64_t start = 1000) : m_now(start) {}
    std::uint64_t Now() const override { return m_now; }
    void Sleep(std::uint32_t ms) override;
    int StartTimer(std::uint32_t periodMs, TimerCallback callback) override;
    void StopTimer(int handle) override;

    // Moves time forward by ms, running each timer as it falls due.
    void Advance(std::uint64_t ms);
    bool IsArmed(int handle) const { return m_timers.count(handle) != 0; }
    std::size_t ArmedCount() const { return m_timers.size(); }
    // Called at the start of every Sleep with its length, so that a test can act "during"
    // a blocking pause (queue input that the pause must hold back).
    void OnSleep(std::function<void(std::uint32_t)> hook) { m_onSleep = std::move(hook); }
    std::uint64_t SleptTotal() const { return m_slept; }

  private:
    struct Timer {
        std::uint32_t period;
        std::uint64_t due;
        std::shared_ptr<TimerCallback> callback;
    };
    std::uint64_t m_now;
    std::uint64_t m_slept = 0;
    int m_nextHandle = 1;
    std::map<int, Timer> m_timers;
    std::function<void(std::uint32_t)> m_onSleep;
};

}  // namespace platform
