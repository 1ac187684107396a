#pragma once
// What the start-up probes share: the steady clock they print, the moment a window's first
// frame is on screen, and a deadline, so that a probe never hangs.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class QWidget;

namespace bench {

// Steady clock times: the launcher reads the same clock and subtracts its own start time.
long long SteadyNowNs();

// Goes on the application the program makes after it (there is one per process), and notes
// when the first top-level window that `awaited`
// accepts has been exposed, painted and handed to the window system, and then calls
// `shown` with it. Any other top-level window exposed meanwhile is noted as unexpected.
class FirstFrameWatch : public QObject {
  public:
    FirstFrameWatch(std::function<bool(QWidget&)> awaited, std::function<void(QWidget&)> shown);
    ~FirstFrameWatch() override;
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;
    long long ShownAt() const { return m_shownAt; }
    // The class and title of the first other window exposed; empty when there was none.
    const QString& Unexpected() const { return m_unexpected; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool(QWidget&)> m_awaited;
    std::function<void(QWidget&)> m_shown;
    long long m_shownAt = 0;
    QString m_unexpected;
    bool m_delivering = false;
};

// Ends the process with the message on stderr and exit code 3 unless it is gone within the
// time: a window that never shows, or a program that never ends, fails the run instead of
// holding it up.
class Deadline {
  public:
    Deadline(std::chrono::seconds limit, std::string message);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace bench
