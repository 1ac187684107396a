#pragma once
// What the Windows probes share: the clock they print, the moment a window and every
// window inside it have painted, and a deadline, so that a probe never hangs.
#include <windows.h>

#include <functional>

namespace bench {

// The performance counter in ns. Under Wine it reads the monotonic clock the launcher
// reads (CLOCK_MONOTONIC_RAW), so the launcher can subtract its own spawn time.
long long CounterNowNs();

// Watches the messages the thread takes from its queue (its own loops and the modal loops
// of dialogs alike), and notes when the first top-level window that `awaited` accepts has
// painted with every window inside it; then calls `shown` with it. One at a time in a
// thread.
class FirstPaintWatch {
  public:
    FirstPaintWatch(std::function<bool(HWND)> awaited, std::function<void(HWND)> shown);
    ~FirstPaintWatch();
    FirstPaintWatch(const FirstPaintWatch&) = delete;
    FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;
    long long ShownAt() const { return m_shownAt; }

  private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);
    void Taken(const MSG& message);

    std::function<bool(HWND)> m_awaited;
    std::function<void(HWND)> m_shown;
    HHOOK m_hook = nullptr;
    HWND m_painting = nullptr;
    long long m_shownAt = 0;
};

// Ends the process with the message on stderr and exit code 3 unless it is gone within the
// time.
class Deadline {
  public:
    Deadline(DWORD milliseconds, const char* message);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    static DWORD WINAPI Wait(void* self);
    HANDLE m_done;
    HANDLE m_thread;
    DWORD m_milliseconds;
    const char* m_message;
};

// The class of the common open dialog and the title it has when the program names none.
bool IsOpenDialog(HWND window);

}  // namespace bench
