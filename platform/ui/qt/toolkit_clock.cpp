// The system's clock with timers on the toolkit's event loop.
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "platform/core/clock.h"
#include "platform/ui/app.h"

namespace platform {
namespace {

class ToolkitClock : public SystemTime {
  public:
    // Other threads' calls still run: a screen reader's questions arrive that way, and
    // unanswered they would stall it (and what it was about to say) until the end. Nothing
    // of the windows or the user is handled.
    void Sleep(std::uint32_t ms) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            const auto now = std::chrono::steady_clock::now();
            if (now >= end)
                return;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                end - now, std::chrono::milliseconds(1)));
        }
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
    void StopAll() { m_timers.clear(); }

  private:
    int m_nextHandle = 1;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

ToolkitClock& Instance() {
    static ToolkitClock clock;
    return clock;
}
}  // namespace

void InstallToolkitClock() {
    InstallSystemClock(&Instance());
    // Timers belong to the application's event loop and end with it.
    qAddPostRoutine([] {
        Instance().StopAll();
        InstallSystemClock(nullptr);
    });
}

}  // namespace platform
