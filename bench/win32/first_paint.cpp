/*
 * Times the first complete paint of a chosen window from inside the thread's own message handling.
 * A message hook hands each message taken from the queue to the current watch, which picks its
 * window at a WM_PAINT, posts a marker behind that paint and takes the time once a marker arrives
 * with nothing left to paint. The deadline runs beside this on a thread of its own, so it still
 * fires when the watched thread is stuck.
 */
#include "bench/win32/first_paint.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace bench {
namespace {

FirstPaintWatch* g_watch = nullptr;

// A marker posted behind a paint: posted messages come before paints in the queue, so it
// is taken once that paint has been handled and before the next one.
const UINT kAfterPaint = ::RegisterWindowMessageW(L"bench.first_paint.after");

// A child window has an update region of its own, so the window's alone does not settle it. The
// enumeration reaches nested children too and ends at the first one found.
bool NeedsPaint(HWND window) {
    if (::GetUpdateRect(window, nullptr, FALSE))
        return true;
    bool any = false;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) {
                *reinterpret_cast<bool*>(found) = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&any));
    return any;
}

}  // namespace

long long CounterNowNs() {
    static const long long frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // Whole seconds and the rest are scaled apart, because ticks times 1'000'000'000 would
    // overflow 64 bits after about 15 minutes at 10 MHz. At that rate 25,000,001 ticks give
    // 2,000,000,000 + 500,000,100 ns.
    return now.QuadPart / frequency * 1'000'000'000 +
           now.QuadPart % frequency * 1'000'000'000 / frequency;
}

FirstPaintWatch::FirstPaintWatch(std::function<bool(HWND)> awaited, std::function<void(HWND)> shown)
    : m_awaited(std::move(awaited)), m_shown(std::move(shown)) {
    // The hook procedure gets no pointer of ours, so it finds the watch through this global, set
    // before the first call can come.
    g_watch = this;
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, ::GetCurrentThreadId());
}

FirstPaintWatch::~FirstPaintWatch() {
    if (m_hook != nullptr)
        ::UnhookWindowsHookEx(m_hook);
    g_watch = nullptr;
}

LRESULT CALLBACK FirstPaintWatch::OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    // A message only peeked at passes the hook again when it is removed; counting removals takes
    // it once.
    if (code == HC_ACTION && wParam == PM_REMOVE && g_watch != nullptr)
        g_watch->Taken(*reinterpret_cast<const MSG*>(lParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void FirstPaintWatch::Taken(const MSG& message) {
    if (m_shownAt != 0 || message.hwnd == nullptr)
        return;
    // The hook runs before the paint is handled, so the time cannot be taken here. Each later
    // paint under the same root posts a marker again, so one that comes too early is simply
    // ignored.
    if (message.message == WM_PAINT) {
        const HWND top = ::GetAncestor(message.hwnd, GA_ROOT);
        if (m_painting == nullptr && top != nullptr && ::IsWindowVisible(top) && m_awaited(top))
            m_painting = top;
        if (top == m_painting)
            ::PostMessageW(m_painting, kAfterPaint, 0, 0);
        return;
    }
    if (message.message != kAfterPaint || message.hwnd != m_painting || NeedsPaint(m_painting))
        return;
    // The window and all inside it are painted: the frame is with the window system.
    m_shownAt = CounterNowNs();
    m_shown(m_painting);
}

Deadline::Deadline(DWORD milliseconds, const char* message)
    : m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_thread(nullptr),
      m_milliseconds(milliseconds),
      m_message(message) {
    m_thread = ::CreateThread(nullptr, 0, Wait, this, 0, nullptr);
}

// The thread reads this object's members, so it must have returned before they go.
Deadline::~Deadline() {
    ::SetEvent(m_done);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    ::CloseHandle(m_done);
}

DWORD WINAPI Deadline::Wait(void* self) {
    auto* const deadline = static_cast<Deadline*>(self);
    if (::WaitForSingleObject(deadline->m_done, deadline->m_milliseconds) == WAIT_OBJECT_0)
        return 0;
    std::fprintf(stderr, "%s\n", deadline->m_message);
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could wait on the stuck thread; hence the
    // explicit flush before it.
    std::_Exit(3);
}

bool IsOpenDialog(HWND window) {
    wchar_t name[16] = {};
    wchar_t title[16] = {};
    ::GetClassNameW(window, name, 16);
    ::GetWindowTextW(window, title, 16);
    return std::wstring_view(name) == L"#32770" && std::wstring_view(title) == L"Open";
}

}  // namespace bench
