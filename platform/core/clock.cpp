/*
 * Serves the program's time calls from whichever clock is in force: a ScopedClock's, else the
 * installed one, else a steady fallback. The pointers that choose are shared by all threads and
 * only borrow, so a clock must outlive its use here.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <thread>

namespace platform {

std::uint64_t SystemTime::Now() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void SystemTime::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int SystemTime::StartTimer(std::uint32_t, TimerCallback) {
    return 0;
}

void SystemTime::StopTimer(int) {}

namespace {
Clock* g_current = nullptr;
Clock* g_system = nullptr;

Clock& Steady() {
    static SystemTime clock;
    return clock;
}
}  // namespace

void InstallSystemClock(Clock* clock) {
    g_system = clock;
}

Clock& CurrentClock() {
    if (g_current != nullptr)
        return *g_current;
    return g_system ? *g_system : Steady();
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_current) {
    g_current = &clock;
}
ScopedClock::~ScopedClock() {
    // Puts back what was current at construction, so nested scopes must end in reverse order.
    g_current = m_previous;
}

}  // namespace platform

DWORD GetTickCount() {
    // The cast keeps the low 32 bits: 2^32 + 5 ms reads as 5.
    return static_cast<DWORD>(platform::CurrentClock().Now());
}

void Sleep(DWORD ms) {
    platform::CurrentClock().Sleep(ms);
}
