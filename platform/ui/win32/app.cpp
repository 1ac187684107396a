// The process on Win32: entry, quit requests, restart registration and the system's clock.
#include "platform/ui/app.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/recorded.h"
#include "platform/ui/win32/window.h"

namespace {
int g_quitCode = 0;
// The program's own arguments, for the restart command; they change nothing else.
CString g_arguments;

// The window through which COM brings other apartments' calls to this thread's objects,
// once the thread has joined one.
HWND ApartmentWindow() {
    constexpr wchar_t kClass[] = L"OleMainThreadWndClass";
    for (HWND hWnd = ::FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr); hWnd;
         hWnd = ::FindWindowExW(HWND_MESSAGE, hWnd, kClass, nullptr))
        if (::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId())
            return hWnd;
    return nullptr;
}

// The system's time, with timers of the thread's message queue: they tick inside every
// modal loop, message boxes and the file dialog included.
class SystemTimerClock : public platform::SystemTime {
  public:
    // Messages that other threads and programs send still get their answer, and so do
    // calls into the thread's COM objects: a screen reader asks for what was just announced
    // that way, and unanswered it would wait (and its speech with it) until the end, then
    // read what was announced after. Nothing else that is posted runs: no input, no
    // painting, no timer.
    void Sleep(std::uint32_t ms) override {
        const ULONGLONG end = ::GetTickCount64() + ms;
        const HWND apartment = ApartmentWindow();
        for (;;) {
            MSG msg;
            // Takes nothing from the queue: sent messages are handled inside the call.
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            while (apartment && ::PeekMessageW(&msg, apartment, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            const ULONGLONG now = ::GetTickCount64();
            if (now >= end)
                return;
            // Wakes for what arrives from now on; what is already queued stays for later.
            ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now),
                                          QS_SENDMESSAGE | (apartment ? QS_POSTMESSAGE : 0), 0);
        }
    }
    int StartTimer(std::uint32_t periodMs, TimerCallback callback) override {
        const UINT_PTR id = ::SetTimer(nullptr, 0, periodMs, &Tick);
        if (id == 0)
            return 0;
        const int handle = m_nextHandle++;
        m_byId[id] = {handle, std::make_shared<TimerCallback>(std::move(callback))};
        m_ids[handle] = id;
        return handle;
    }
    void StopTimer(int handle) override {
        auto it = m_ids.find(handle);
        if (it == m_ids.end())
            return;
        ::KillTimer(nullptr, it->second);
        m_byId.erase(it->second);
        m_ids.erase(it);
    }
    static SystemTimerClock& Instance() {
        static SystemTimerClock clock;
        return clock;
    }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        auto& self = Instance();
        auto it = self.m_byId.find(id);
        if (it == self.m_byId.end())
            return;
        // Kept alive while it runs: the callback may stop its own timer.
        const std::shared_ptr<TimerCallback> callback = it->second.callback;
        try {
            (*callback)();
        } catch (...) {
            platform::win32::ReportEscaped();
        }
    }
    struct Entry {
        int handle;
        std::shared_ptr<TimerCallback> callback;
    };
    int m_nextHandle = 1;
    std::map<UINT_PTR, Entry> m_byId;
    std::map<int, UINT_PTR> m_ids;
};

CString ModuleFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size())
            return platform::win32::FromWide(path.data(), length);
        path.resize(path.size() * 2);
    }
}

// "C:\dir\Lumivo.exe" -> "Lumivo".
CString BaseName(const CString& path) {
    std::u16string_view name = path.View();
    if (const auto slash = name.find_last_of(u"\\/"); slash != name.npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind(u'.'); dot != name.npos && dot > 0)
        name = name.substr(0, dot);
    return CString(name);
}

// "C:\dir\Lumivo.exe" -> "C:\dir\Lumivo.HLP": the help file beside the executable.
CString HelpFileBeside(const CString& exe) {
    std::u16string_view path = exe.View();
    const auto slash = path.find_last_of(u"\\/");
    if (const auto dot = path.rfind(u'.'); dot != path.npos && (slash == path.npos || dot > slash))
        path = path.substr(0, dot);
    return CString(path) + u".HLP";
}

// The command line after the program's name, exactly as it was given (quotes and all), so
// that a restart gets the same arguments back. The name ends at its closing quote when it
// starts with one, else at the first blank, as the system splits it.
CString ArgumentsAsGiven() {
    std::wstring_view line = ::GetCommandLineW();
    std::size_t end = 0;
    if (!line.empty() && line[0] == L'"') {
        end = line.find(L'"', 1);
        end = end == line.npos ? line.size() : end + 1;
    } else {
        end = std::min(line.find_first_of(L" \t"), line.size());
    }
    line.remove_prefix(end);
    while (!line.empty() && (line.front() == L' ' || line.front() == L'\t'))
        line.remove_prefix(1);
    return platform::win32::FromWide(line.data(), line.size());
}

CString NewIdentifier() {
    std::random_device random;
    char16_t text[40];
    const auto hex = [&](int digits, char16_t*& out) {
        for (int i = 0; i < digits; ++i)
            *out++ = u"0123456789ABCDEF"[random() & 0xF];
    };
    char16_t* out = text;
    for (int group : {8, 4, 4, 4, 12}) {
        if (out != text)
            *out++ = u'-';
        hex(group, out);
    }
    return CString(std::u16string_view(text, static_cast<std::size_t>(out - text)));
}
}  // namespace

namespace platform {
namespace win32 {
void NoteQuit(int code) {
    g_quitCode = code;
}
}  // namespace win32

int QuitCode() {
    return g_quitCode;
}
bool QuitPending() {
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

CDialog* ActiveDialog() {
    win32::WindowInfo* info = win32::Find(::GetActiveWindow());
    return info && info->handler ? dynamic_cast<CDialog*>(info->handler) : nullptr;
}

void InstallToolkitClock() {
    InstallSystemClock(&SystemTimerClock::Instance());
}

int RunApplication(int, char**) {
    InstallToolkitClock();
    win32::UseModuleStrings();
    g_arguments = ArgumentsAsGiven();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    const CString exe = ModuleFileName();
    NameApplication(*app, BaseName(exe), HelpFileBeside(exe));
    return RunApplicationObject(*app);
}
}  // namespace platform

BOOL CWinApp::InitInstance() {
    if (!(m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART))
        return TRUE;
    // A restarted instance gets its own arguments back, then the switch and a fresh id.
    CString arguments = g_arguments;
    if (!arguments.IsEmpty())
        arguments += u" ";
    arguments += u"/RestartByRestartManager:";
    arguments += NewIdentifier().View();
    ::RegisterApplicationRestart(platform::win32::Wide(arguments).c_str(), 0);
    platform::Recorded().restartCommand = m_pszExeName + u" " + arguments.View();
    return TRUE;
}

int CWinApp::Run() {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT)
        g_quitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}
