/*
 * Time moves only when a test calls Sleep or Advance. Sleep just adds to the current time, while
 * Advance goes from one due timer to the next and runs the callbacks. Timers that a Sleep has
 * passed wait for the next Advance.
 */
#include "platform/testing/manual_clock.h"

namespace platform {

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
        // The next period counts from the current time, so a timer that a Sleep overran fires
        // once: due at 1010 with period 10, run at 1035, it is next due at 1045.
        next->second.due = m_now + next->second.period;
        // The callback may stop or restart this very timer; keep it alive for the call.
        const std::shared_ptr<TimerCallback> callback = next->second.callback;
        (*callback)();
    }
    if (target > m_now)
        m_now = target;
}

}  // namespace platform
