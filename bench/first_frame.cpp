/*
 * Times the moment a probe's window reaches the screen and ends a probe that hangs. A watch made
 * before the toolkit application waits in g_pending until Qt's start-up hook installs it as an
 * event filter. The filter tests exposed top-level widgets, times the awaited one and calls back
 * from inside the event loop. The deadline runs beside this on its own thread and shares one flag
 * with it, guarded by a mutex.
 */
#include "bench/first_frame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace bench {
namespace {

QWidget* TopLevelOf(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// The watch made before the program makes its toolkit application; it goes on the
// application as that is made.
FirstFrameWatch* g_pending = nullptr;
void WatchApplication() {
    if (g_pending != nullptr)
        QCoreApplication::instance()->installEventFilter(g_pending);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchApplication)

long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FirstFrameWatch::FirstFrameWatch(std::function<bool(QWidget&)> awaited,
                                 std::function<void(QWidget&)> shown)
    : m_awaited(std::move(awaited)), m_shown(std::move(shown)) {
    g_pending = this;
}

FirstFrameWatch::~FirstFrameWatch() {
    if (g_pending == this)
        g_pending = nullptr;
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event) {
    // The sendEvent below brings the same event through this filter again; m_delivering lets it
    // pass, or the filter would recurse without end.
    if (event->type() != QEvent::Expose || m_delivering || !watched->isWindowType())
        return false;
    const auto* window = static_cast<QWindow*>(watched);
    QWidget* widget = window->isExposed() ? TopLevelOf(window) : nullptr;
    if (widget == nullptr)
        return false;
    if (!m_awaited(*widget)) {
        if (m_unexpected.isEmpty())
            m_unexpected = QString::fromLatin1(widget->metaObject()->className()) +
                           QStringLiteral(" \"") + widget->windowTitle() + QLatin1Char('"');
        return false;
    }
    if (m_shownAt != 0)
        return false;
    // The window's own handling of its first exposure paints every widget in it and hands
    // the frame to the window system; the window is on screen once that returns.
    m_delivering = true;
    QCoreApplication::sendEvent(watched, event);
    m_delivering = false;
    m_shownAt = SteadyNowNs();
    m_shown(*widget);
    // The window has already handled this event, so true keeps Qt from delivering it twice.
    return true;
}

Deadline::Deadline(std::chrono::seconds limit, std::string message)
    : m_thread([this, limit, message = std::move(message)] {
          std::unique_lock lock(m_mutex);
          if (m_changed.wait_for(lock, limit, [this] { return m_done; }))
              return;
          std::fprintf(stderr, "%s\n", message.c_str());
          std::fflush(stderr);
          // _Exit runs no destructors or exit handlers, so a stuck main thread cannot hold up the
          // end.
          std::_Exit(3);
      }) {}

Deadline::~Deadline() {
    {
        // Set under the lock, the flag cannot change between the thread's test and its wait, which
        // would lose the wake-up.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

}  // namespace bench
