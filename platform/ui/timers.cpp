// A window's timers on the one clock, the same bookkeeping on every backend.
#include "platform/core/clock.h"
#include "platform/ui/backend.h"

namespace platform {

// Gives back the caller's id; the clock's own handle stays in the map for stopping.
UINT_PTR ArmTimer(WindowTimers& timers, UINT_PTR id, UINT elapseMs, std::function<void()> tick) {
    Clock& clock = CurrentClock();
    // The old timer goes first, so a failed start leaves the id unarmed.
    if (auto it = timers.find(id); it != timers.end()) {
        clock.StopTimer(it->second);
        timers.erase(it);
    }
    const int handle = clock.StartTimer(elapseMs, std::move(tick));
    if (handle == 0)
        return 0;
    timers[id] = handle;
    return id;
}

BOOL DisarmTimer(WindowTimers& timers, UINT_PTR id) {
    auto it = timers.find(id);
    if (it == timers.end())
        return FALSE;
    CurrentClock().StopTimer(it->second);
    timers.erase(it);
    return TRUE;
}

void DisarmTimers(WindowTimers& timers) {
    for (const auto& [id, handle] : timers)
        CurrentClock().StopTimer(handle);
    // Emptied after the loop, as erasing within it would invalidate the iteration.
    timers.clear();
}

}  // namespace platform
