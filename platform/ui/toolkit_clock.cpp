// The system's clock with timers on the toolkit's event loop.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <map>
#include <memory>

#include "platform/core/clock.h"
#include "platform/ui/app.h"

namespace platform {
namespace {

class ToolkitClock : public SystemTime {
  public:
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
