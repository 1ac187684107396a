// The layer's windows on Win32: real windows, the wrappers around them and their messages.
#include "platform/ui/wnd.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/gdi.h"
#include "platform/ui/win32/accessible.h"
#include "platform/ui/win32/gdi_impl.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
// Each record sits in its own heap block, so a WindowInfo reference stays good while other windows
// are added; it ends when the record's entry is erased.
std::unordered_map<HWND, std::unique_ptr<WindowInfo>>& Windows() {
    static std::unordered_map<HWND, std::unique_ptr<WindowInfo>> windows;
    return windows;
}

// Cuts the ties but leaves erasing the record to Release. The attached wrappers are not owned here
// and may outlive the window, so their handles become null, which CWnd's methods test before they
// use one.
void ReleaseOne(WindowInfo& info) {
    DisarmTimers(info.timers);
    for (CWnd* wrapper : info.attached)
        wrapper->m_hWnd = nullptr;
    info.attached.clear();
    info.handler = nullptr;
    // The generic wrapper dies with the record and its destructor calls Detach; with a null handle
    // that does no lookup in the table while the entry is being erased.
    if (info.generic)
        info.generic->m_hWnd = nullptr;
}

}  // namespace

WindowInfo* Find(HWND hWnd) {
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? nullptr : it->second.get();
}

// Makes the record on first use, so callers that only want to look use Find. The dialog is worked
// out once, here: a control at any depth gets its top-level window, which Release later matches,
// and a window without a root gets itself.
WindowInfo& Info(HWND hWnd) {
    auto& info = Windows()[hWnd];
    if (!info) {
        info = std::make_unique<WindowInfo>();
        const HWND root = ::GetAncestor(hWnd, GA_ROOT);
        info->dialog = root ? root : hWnd;
    }
    return *info;
}

void Release(HWND dialog) {
    auto& windows = Windows();
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->first == dialog || it->second->dialog == dialog) {
            ReleaseOne(*it->second);
            // erase returns the next valid iterator, so the loop advances by hand in the other
            // branch only.
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
}

void Rekey(HWND old, HWND replacement) {
    // Extracting the node moves the record itself under the new key, so references to it, its
    // timers and its wrappers all survive.
    auto node = Windows().extract(old);
    if (!node)
        return;
    node.key() = replacement;
    WindowInfo& info = *node.mapped();
    for (CWnd* wrapper : info.attached)
        wrapper->m_hWnd = replacement;
    if (info.generic)
        info.generic->m_hWnd = replacement;
    // The replacement must have no record yet: insert does not overwrite an existing entry, and
    // the moved record would be lost.
    Windows().insert(std::move(node));
}

CWnd* WrapperOf(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    WindowInfo& info = Info(hWnd);
    if (!info.attached.empty())
        return info.attached.front();
    if (!info.generic) {
        // The handle is set directly and not through Attach, so this wrapper stays out of the
        // attached list and gives way to one attached later. The record owns it; callers must not
        // delete it or keep it past Release.
        info.generic = std::make_unique<CWnd>();
        info.generic->m_hWnd = hWnd;
    }
    return info.generic.get();
}

LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd == nullptr)
        return 0;
    WindowInfo* info = Find(hWnd);
    // With no handler the message goes to the window's own procedure. With one it goes straight to
    // the message map, and the map reaches the default handling through CWnd::DefWindowProc.
    if (info == nullptr || info->handler == nullptr)
        return ::SendMessageW(hWnd, message, wParam, lParam);
    try {
        return info->handler->WindowProc(message, wParam, lParam);
    } catch (...) {
        ReportEscaped();
    }
    return 0;
}

namespace {
LRESULT DialogMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowInfo* info = Find(hWnd);
    const WNDPROC system = info ? info->systemProc : nullptr;
    if (system == nullptr)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
        case WM_ICONERASEBKGND: {
            // Handlers draw on a CDC; the default handling gets the system's context back.
            CDC dc;
            dc.GetImpl()->hdc = reinterpret_cast<HDC>(wParam);
            return Dispatch(hWnd, message, reinterpret_cast<WPARAM>(&dc), lParam);
        }
        case WM_HELP:
            // F1: the help command goes to the application, as the class library routes it.
            if (CWinApp* app = AfxGetApp()) {
                try {
                    app->OnHelp();
                } catch (...) {
                    ReportEscaped();
                }
            }
            return TRUE;
        case WM_NCDESTROY: {
            // The last message skips the map. The dialog manager's procedure runs first, while the
            // record still exists; Release then erases this record and those of the dialog's
            // controls, so info must not be used afterwards.
            const LRESULT result = ::CallWindowProcW(system, hWnd, message, wParam, lParam);
            Release(hWnd);
            return result;
        }
        default:
            // During a data exchange and its message box the map hears no control.
            if (NotificationLockedOut(info->handler, message, lParam))
                return 0;
            return Dispatch(hWnd, message, wParam, lParam);
    }
}
}  // namespace

// The system calls this procedure, and no C++ exception may unwind through its frames. Dispatch
// already catches what a handler throws; this catch covers the rest of DialogMessage, and the
// message then answers 0.
LRESULT CALLBACK DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return DialogMessage(hWnd, message, wParam, lParam);
    } catch (...) {
        ReportEscaped();
    }
    return 0;
}

CString TextOf(HWND hWnd) {
    const int length = ::GetWindowTextLengthW(hWnd);
    if (length <= 0)
        return CString();
    // One unit more than the length, for the terminating NUL: a length of 5 gives a buffer of 6.
    // The length can be an overestimate, so the count that GetWindowTextW returns decides how much
    // is kept.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hWnd, text.data(), length + 1);
    return FromWide(text.data(), static_cast<std::size_t>(std::max(got, 0)));
}

HINSTANCE ModuleInstance() {
    return ::GetModuleHandleW(nullptr);
}

void FlushAll() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Returning after the quit is posted again is essential: the loop would otherwise take the
        // same quit out over and over and never end.
        if (msg.message == WM_QUIT) {
            // Left for the modal loop that must end.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace platform::win32

namespace platform {
bool WindowExists(HWND hWnd) {
    return hWnd != nullptr && ::IsWindow(hWnd);
}
}  // namespace platform

using platform::win32::Dispatch;
using platform::win32::Find;
using platform::win32::Info;
using platform::win32::Wide;
using platform::win32::WindowInfo;

// The record holds plain pointers to its attached wrappers, so a wrapper must take itself out
// before it goes.
CWnd::~CWnd() {
    Detach();
}

// A wrapper stands for one window at a time, so the earlier one is let go first; a null handle
// makes this a plain detach.
void CWnd::Attach(HWND hWnd) {
    Detach();
    m_hWnd = hWnd;
    if (hWnd == nullptr)
        return;
    WindowInfo& info = Info(hWnd);
    // The record's own generic wrapper must not enter the attached list, where WrapperOf would
    // prefer it to wrappers attached later.
    if (info.generic.get() != this)
        info.attached.push_back(this);
}

void CWnd::Detach() {
    if (m_hWnd != nullptr) {
        // Find and not Info, so that detaching never creates a record. If this wrapper was the
        // handler, Dispatch falls back to the window's own procedure. The window itself is not
        // destroyed.
        if (WindowInfo* info = Find(m_hWnd)) {
            std::erase(info->attached, this);
            if (info->handler == this)
                info->handler = nullptr;
        }
    }
    m_hWnd = nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Posting does not go through Dispatch; the message waits in the queue and reaches the
    // window's procedure when a loop takes it out.
    return m_hWnd != nullptr && ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const CString& text) {
    if (m_hWnd != nullptr && !platform::win32::SetEditText(m_hWnd, text))
        ::SetWindowTextW(m_hWnd, Wide(text).c_str());
}

CString CWnd::GetWindowText() const {
    if (m_hWnd == nullptr)
        return CString();
    return platform::win32::KeptEditText(m_hWnd, platform::win32::TextOf(m_hWnd));
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return m_hWnd != nullptr && ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd != nullptr && ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd);
}

void CWnd::SetFocus() {
    if (m_hWnd == nullptr)
        return;
    // Inside a dialog the dialog manager moves the focus, so that the default button's look,
    // and what Enter presses, follow it.
    const HWND parent = ::GetParent(m_hWnd);
    // A stored systemProc marks the parent as a dialog whose messages the layer takes. The TRUE
    // sent with WM_NEXTDLGCTL says that wParam is the control's handle and not a direction.
    WindowInfo* dialog = parent ? Find(parent) : nullptr;
    if (dialog != nullptr && dialog->systemProc != nullptr &&
        (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD))
        ::SendMessageW(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWnd), TRUE);
    else
        ::SetFocus(m_hWnd);
}

bool CWnd::HasFocus() const {
    return m_hWnd != nullptr && ::GetFocus() == m_hWnd;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
    if (m_hWnd == nullptr)
        return nullptr;
    // An id without a control gives a null handle, and so a null wrapper.
    return platform::win32::WrapperOf(::GetDlgItem(m_hWnd, id));
}

DWORD CWnd::GetStyle() const {
    return m_hWnd ? static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)) : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    if (m_hWnd == nullptr)
        return FALSE;
    const DWORD old = GetStyle();
    // Removal comes first, so a bit named in both ends up set: old 0110, remove 0010 and add 1010
    // give 1110.
    const DWORD style = (old & ~remove) | add;
    if (style == old)
        return FALSE;
    // A new alignment makes the edit again as another window, so the handle must be replaced
    // before the style is written. A handle the caller saved earlier may no longer be valid.
    m_hWnd = platform::win32::RestyleEdit(m_hWnd, old, style);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    if (m_hWnd == nullptr)
        return;
    // A missing font, or one without data, sends a null handle, which selects the system font. The
    // window does not copy the font, so the CFont must live as long as it is used.
    const HFONT handle = font && font->GetData() ? font->GetData()->font : nullptr;
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), redraw);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    if (m_hWnd == nullptr)
        return nullptr;
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(icon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (m_hWnd == nullptr)
        return 0;
    // The callback keeps the handle and not this, since the wrapper may be gone when the clock
    // fires. Dispatch then looks the handler up afresh, and Release disarms the timers kept in the
    // record.
    const HWND hWnd = m_hWnd;
    return platform::ArmTimer(Info(m_hWnd).timers, id, elapseMs,
                              [hWnd, id] { Dispatch(hWnd, WM_TIMER, id, 0); });
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    WindowInfo* info = m_hWnd ? Find(m_hWnd) : nullptr;
    return info != nullptr && platform::DisarmTimer(info->timers, id);
}

void CWnd::GetClientRect(LPRECT rect) const {
    *rect = RECT{};
    if (m_hWnd != nullptr)
        ::GetClientRect(m_hWnd, rect);
}

BOOL CWnd::IsIconic() const {
    return m_hWnd != nullptr && ::IsIconic(m_hWnd);
}

CMenu* CWnd::GetSystemMenu(BOOL revert) {
    if (m_hWnd == nullptr || !(GetStyle() & WS_SYSMENU))
        return nullptr;
    const HMENU menu = ::GetSystemMenu(m_hWnd, revert);
    if (menu == nullptr)
        return nullptr;
    WindowInfo& info = Info(m_hWnd);
    // The record owns the wrapper, so calls without revert return the same CMenu with its handle
    // refreshed.
    if (!info.systemMenu || revert)
        info.systemMenu = std::make_unique<CMenu>();
    info.systemMenu->m_handle = menu;
    return info.systemMenu.get();
}

void CWnd::SetAccessibleName(const CString& name) {
    if (m_hWnd == nullptr)
        return;
    Info(m_hWnd).accessibleName = name;
    platform::win32::ServeAccessible(m_hWnd);
}

void CWnd::SetAccessibleDescription(const CString& description) {
    if (m_hWnd == nullptr)
        return;
    Info(m_hWnd).accessibleDescription = description;
    platform::win32::ServeAccessible(m_hWnd);
}

void CWnd::SetTextChangesAnnounced(bool announced) {
    if (m_hWnd == nullptr)
        return;
    // The flag is recorded for whatever window this is, though the call below acts only on edits.
    Info(m_hWnd).textChangesAnnounced = announced;
    platform::win32::SetEditChangesAnnounced(m_hWnd, announced);
}

void CWnd::Announce(const CString& text) {
    if (m_hWnd != nullptr)
        platform::win32::Announce(::GetAncestor(m_hWnd, GA_ROOT), text);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr)
        return 0;
    WindowInfo* info = Find(m_hWnd);
    if (info == nullptr || info->systemProc == nullptr)
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    // Undoes the exchange made in DialogMessage: there wParam became a CDC pointer, and the system
    // needs the HDC again. A handler must therefore pass on the CDC pointer it was given, not a
    // raw HDC.
    if (message == WM_ERASEBKGND || message == WM_ICONERASEBKGND)
        wParam = reinterpret_cast<WPARAM>(reinterpret_cast<CDC*>(wParam)->GetImpl()->hdc);
    return ::CallWindowProcW(info->systemProc, m_hWnd, message, wParam, lParam);
}

void FlushMessageQueue() {
    platform::win32::FlushAll();
}

// Keyboard and then mouse messages for any window of this thread are taken out and dropped without
// being dispatched; paint messages stay for the normal loop.
void DiscardInputMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}
