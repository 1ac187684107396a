#pragma once
// The one clock behind GetTickCount, Sleep and the windows' timers.
//
// Outside tests the clock is the system's: its steady time, and timers that the window
// layer's event loop runs (the window layer installs that clock; until it does, timers do
// not start). Tests install a clock of their own with ScopedClock (platform/testing has a
// manual one).
#include <cstdint>
#include <functional>

#include "platform/core/types.h"

#ifdef _WIN32
// The system declares GetTickCount and Sleep itself; the program's calls (and the clocks'
// Sleep members) are taken to the layer's clock by name, so tests can drive time there too.
#define GetTickCount PlatformGetTickCount
#define Sleep PlatformSleep
#endif

namespace platform {

class Clock {
  public:
    using TimerCallback = std::function<void()>;
    virtual ~Clock() = default;
    // Milliseconds since the clock's start: the system's start in production.
    virtual std::uint64_t Now() const = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    // A periodic timer; the callback runs on the thread's event loop (production) or from
    // Advance (manual). Returns a non-zero handle.
    virtual int StartTimer(std::uint32_t periodMs, TimerCallback callback) = 0;
    virtual void StopTimer(int handle) = 0;
};

Clock& CurrentClock();

// The system's steady time and its blocking sleep; timers are the derived class's.
class SystemTime : public Clock {
  public:
    // Milliseconds of the system's monotonic clock, counted from its own start (the
    // machine's boot on Linux), not from this program's: two runs never share a tick count
    // just because the organiser pressed start equally soon after starting the program.
    std::uint64_t Now() const override;
    void Sleep(std::uint32_t ms) override;
    // Without an event loop no timer starts: 0.
    int StartTimer(std::uint32_t periodMs, TimerCallback callback) override;
    void StopTimer(int handle) override;
};

// The clock used when no ScopedClock is in force; null goes back to SystemTime alone.
void InstallSystemClock(Clock* clock);

// Installs a clock for its lifetime; the previous one returns afterwards.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* m_previous;
};

}  // namespace platform

// Milliseconds since the system started (the clock's start), wrapping at 2^32.
DWORD GetTickCount();
// Blocks the thread for ms milliseconds: nothing of the windows or the user is handled
// meanwhile. With the window layer's clock, calls queued to the thread from other threads
// still run (assistive technology's questions come that way).
void Sleep(DWORD ms);
