#include "platform/core/clock.h"

#include <QtCore/QTimer>

#include <chrono>
#include <thread>

namespace platform {
namespace {

class SteadyClock : public Clock {
  public:
    // The system's monotonic clock, counted from its own start (the machine's boot on
    // Linux), not from this program's: two runs never share a tick count just because the
    // organiser pressed start equally soon after starting the program.
    std::uint64_t Now() const override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void Sleep(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    int StartTimer(std::uint32_t periodMs, TimerCallback callback) override {
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(static_cast<int>(periodMs));
        QObject::connect(timer.get(), &QTimer::timeout, std::move(callback));
        timer->start();
        const int handle = m_nextHandle++;
        m_timers[handle] = std::move(timer);
        return handle;
    }
    void StopTimer(int handle) override {
        auto it = m_timers.find(handle);
        if (it == m_timers.end())
            return;
        it->second->stop();
        // The callback may be the one running now; let the event loop delete the timer.
        it->second.release()->deleteLater();
        m_timers.erase(it);
    }

  private:
    int m_nextHandle = 1;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

Clock* g_current = nullptr;

Clock& Steady() {
    static SteadyClock clock;
    return clock;
}
}  // namespace

Clock& CurrentClock() {
    return g_current ? *g_current : Steady();
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_current) {
    g_current = &clock;
}
ScopedClock::~ScopedClock() {
    g_current = m_previous;
}

void ManualClock::Sleep(std::uint32_t ms) {
    if (m_onSleep)
        m_onSleep(ms);
    m_now += ms;
    m_slept += ms;
}

int ManualClock::StartTimer(std::uint32_t periodMs, TimerCallback callback) {
    const int handle = m_nextHandle++;
    m_timers[handle] = Timer{periodMs == 0 ? 1u : periodMs, m_now + (periodMs == 0 ? 1u : periodMs),
                             std::make_shared<TimerCallback>(std::move(callback))};
    return handle;
}

void ManualClock::StopTimer(int handle) {
    m_timers.erase(handle);
}

void ManualClock::Advance(std::uint64_t ms) {
    const std::uint64_t target = m_now + ms;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= target &&
                (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        if (next->second.due > m_now)
            m_now = next->second.due;
        next->second.due = m_now + next->second.period;
        // The callback may stop or restart this very timer; keep it alive for the call.
        const std::shared_ptr<TimerCallback> callback = next->second.callback;
        (*callback)();
    }
    if (target > m_now)
        m_now = target;
}

}  // namespace platform

DWORD GetTickCount() {
    return static_cast<DWORD>(platform::CurrentClock().Now());
}

void Sleep(DWORD ms) {
    platform::CurrentClock().Sleep(ms);
}
