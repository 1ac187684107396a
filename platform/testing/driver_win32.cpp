// The test driver on the Win32 backend: input as the system queues it, through the same
// dialog manager the modal loop uses.
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/ui/app.h"

#include <commctrl.h>

namespace platform::testing {
namespace {
UINT VirtualKey(Key key) {
    switch (key) {
        case Key::Return:
            return VK_RETURN;
        case Key::Escape:
            return VK_ESCAPE;
        case Key::Tab:
            return VK_TAB;
        case Key::Space:
            return VK_SPACE;
        case Key::Up:
            return VK_UP;
        case Key::Down:
            return VK_DOWN;
        case Key::F1:
            return VK_F1;
        case Key::C:
            // The virtual-key code of a letter is its capital's character code.
            return 'C';
    }
    return 0;
}

// Handles one message as the modal loop does: the dialog's keys first.
void Handle(MSG& msg) {
    // A message without a window, such as that of a thread timer, has no dialog to ask and goes
    // straight to dispatch, which is how InsideModalLoop's timer procedure gets called.
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // When this returns true the message has already been translated and dispatched, so handling
    // it again would deliver it twice.
    if (root != nullptr && ::IsDialogMessageW(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

// Builds the lParam of a key message: a repeat count of 1 in the low word, the scan code from bit
// 16, the Alt state in bit 29. For a release, bits 30 and 31 say that the key was down and is
// going up. With scan code 0x1C a press gives 0x001C0001 and a release 0xC01C0001.
LPARAM KeyData(UINT vk, bool up, bool alt) {
    const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM data = 1 | static_cast<LPARAM>(scan) << 16;
    if (alt)
        data |= LPARAM{1} << 29;
    if (up)
        data |= LPARAM{3} << 30;
    return data;
}

// A timer procedure is given only the timer's id, so this map leads from the id back to the
// waiting object. An entry is there only while its timer is pending.
std::map<UINT_PTR, InsideModalLoop::Impl*>& Armed() {
    static std::map<UINT_PTR, InsideModalLoop::Impl*> armed;
    return armed;
}

HHOOK g_hook = nullptr;
// A hook procedure is given no object either, so the current watch is kept here. There is room for
// one: a newer watch takes the place of an older one.
OnFirstWindowEvent::Impl* g_watch = nullptr;
}  // namespace

struct InsideModalLoop::Impl {
    UINT_PTR timer = 0;
    std::function<void()> action;
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        // KillTimer does not take back a timer message already queued, so one may arrive after its
        // object is gone; the missing entry is what shows it.
        auto it = Armed().find(id);
        if (it == Armed().end())
            return;
        Impl* impl = it->second;
        // All bookkeeping is finished before the action runs. The action may take long, run loops
        // of its own or destroy the object, whose destructor must then find no timer left; impl is
        // not touched once the action has started.
        Armed().erase(it);
        impl->timer = 0;
        if (auto action = std::exchange(impl->action, nullptr))
            action();
    }
};

InsideModalLoop::InsideModalLoop(std::function<void()> action) : m_impl(std::make_unique<Impl>()) {
    m_impl->action = std::move(action);
    // A thread timer's message comes with the next loop's first wait for messages.
    m_impl->timer = ::SetTimer(nullptr, 0, 0, &Impl::Fire);
    // If no timer could be had, nothing is armed and the action does not run.
    if (m_impl->timer != 0)
        Armed()[m_impl->timer] = m_impl.get();
}

InsideModalLoop::~InsideModalLoop() {
    // The id is nonzero only while the timer is pending, as Fire clears it. Erasing the entry
    // keeps Fire from reaching a destroyed object.
    if (m_impl->timer != 0) {
        ::KillTimer(nullptr, m_impl->timer);
        Armed().erase(m_impl->timer);
    }
}

struct OnFirstWindowEvent::Impl {
    std::function<void()> callback;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        // The next hook is called first, while g_hook is still valid: the callback may destroy the
        // object, and its destructor removes the hook.
        const LRESULT next = ::CallNextHookEx(g_hook, code, wParam, lParam);
        if (g_watch != nullptr) {
            // The watch is cleared before the callback, so messages fetched during the callback do
            // not set it off again.
            Impl* watch = std::exchange(g_watch, nullptr);
            if (auto call = std::exchange(watch->callback, nullptr))
                call();
        }
        return next;
    }
};

OnFirstWindowEvent::OnFirstWindowEvent(std::function<void()> callback)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    g_watch = m_impl.get();
    // The hook covers this thread only, and is called as a message is taken from its queue. If one
    // is already in place it serves the new watch too.
    if (g_hook == nullptr)
        g_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &Impl::Hook, nullptr, ::GetCurrentThreadId());
}

OnFirstWindowEvent::~OnFirstWindowEvent() {
    if (g_watch == m_impl.get())
        g_watch = nullptr;
    // The hook stays if another object's watch has taken over g_watch, since that watch still
    // depends on it.
    if (g_hook != nullptr && g_watch == nullptr) {
        ::UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

struct ShownWindowWatch::Impl {
    HHOOK hook = nullptr;
    // Static because the hook procedure has no object to write to. Watches therefore share it, and
    // creating one resets what an earlier one saw, so only one should live at a time.
    static inline bool seen = false;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION) {
            const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            // Child windows are left out: a control shown inside a hidden dialog is not a window
            // the user sees.
            const bool top = !(::GetWindowLongPtrW(call->hwnd, GWL_STYLE) & WS_CHILD);
            if (top && call->message == WM_SHOWWINDOW && call->wParam)
                seen = true;
            // Not every way of showing a window sends WM_SHOWWINDOW, so a position change that
            // carries the show flag counts as well.
            if (top && call->message == WM_WINDOWPOSCHANGED &&
                (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW))
                seen = true;
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

ShownWindowWatch::ShownWindowWatch() : m_impl(std::make_unique<Impl>()) {
    Impl::seen = false;
    m_impl->hook =
        ::SetWindowsHookExW(WH_CALLWNDPROCRET, &Impl::Hook, nullptr, ::GetCurrentThreadId());
}
ShownWindowWatch::~ShownWindowWatch() {
    if (m_impl->hook != nullptr)
        ::UnhookWindowsHookEx(m_impl->hook);
}
bool ShownWindowWatch::Seen() const {
    return Impl::seen;
}

bool WaitForActive(CWnd& window) {
    // Gives up after five seconds. Between looks the loop sleeps until input comes or 10 ms pass,
    // so it neither spins nor misses a change that brings no message.
    const ULONGLONG end = ::GetTickCount64() + 5000;
    while (::GetTickCount64() < end) {
        ProcessEvents();
        if (window.m_hWnd != nullptr && ::IsWindowVisible(window.m_hWnd) &&
            ::GetActiveWindow() == window.m_hWnd)
            return true;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

void PressKey(Key key, unsigned modifiers) {
    // As the keyboard gives it: the system makes what a key press brings (F1's help request,
    // the keyboard state the controls read) only for input of its own.
    std::vector<INPUT> inputs;
    // Only queues the event in the vector; the whole sequence is sent in one SendInput call, so
    // that no other input gets in between.
    const auto add = [&](UINT vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(vk);
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    const std::pair<unsigned, UINT> held[] = {
        {Shift, VK_SHIFT}, {Control, VK_CONTROL}, {Alt, VK_MENU}};
    for (const auto& [bit, vk] : held)
        if (modifiers & bit)
            add(vk, false);
    add(VirtualKey(key), false);
    add(VirtualKey(key), true);
    // Modifiers are released in the reverse of the order they were pressed, around the key itself.
    // Control with C sends four events: Control down, C down, C up, Control up.
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        if (modifiers & it->first)
            add(it->second, true);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The input reaches the queue by way of the system: wait until it has all been handled.
    for (int i = 0; i < 50; ++i) {
        // At most 50 rounds, so a queue that never falls quiet cannot hold up the test.
        ProcessEvents();
        if (!::GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE))
            break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    // Takes what the last wait may have brought if the rounds ran out.
    ProcessEvents();
}

void PostKey(Key key) {
    // The focus is read once, so both messages go to the same window even if the press moves the
    // focus.
    const HWND focus = ::GetFocus();
    const UINT vk = VirtualKey(key);
    ::PostMessageW(focus, WM_KEYDOWN, vk, KeyData(vk, false, false));
    ::PostMessageW(focus, WM_KEYUP, vk, KeyData(vk, true, false));
}

void PostClick(CWnd& control) {
    // The system gives a click on a disabled window to the window beneath it.
    HWND target = control.m_hWnd;
    // Climbs from disabled child windows to the first enabled parent, and stops at a top-level
    // window whether it is enabled or not.
    while (target != nullptr && !::IsWindowEnabled(target) &&
           (::GetWindowLongPtrW(target, GWL_STYLE) & WS_CHILD))
        target = ::GetParent(target);
    if (target == nullptr)
        return;
    RECT area{};
    ::GetClientRect(control.m_hWnd, &area);
    // The middle is found in the control's own coordinates and then mapped to the window that gets
    // the click. For a control of 80 by 24 at (100, 50) in its parent, (40, 12) becomes (140, 62)
    // if the parent is the target.
    POINT at{area.right / 2, area.bottom / 2};
    ::MapWindowPoints(control.m_hWnd, target, &at, 1);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    ::PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::PostMessageW(target, WM_LBUTTONUP, 0, where);
}

void PostClose(CWnd& window) {
    ::PostMessageW(window.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ProcessEvents() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is meant for the loop that called into this one, so it is posted again
        // for that loop to find. Returning at once matters: going on would fetch the same message
        // again without end.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Handle(msg);
    }
}

CString ShownText(CWnd& edit) {
    if (edit.m_hWnd == nullptr)
        return CString();
    const auto length = static_cast<std::size_t>(::GetWindowTextLengthW(edit.m_hWnd));
    // One unit more than the length, for the terminating null that GetWindowTextW writes.
    std::u16string text(length + 1, u'\0');
    const int got = ::GetWindowTextW(edit.m_hWnd, reinterpret_cast<wchar_t*>(text.data()),
                                     static_cast<int>(text.size()));
    // The reported length may be larger than what is copied, so the string is cut to the count
    // returned, or to nothing on failure.
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return CString(text);
}

bool LooksDefault(CWnd& button) {
    // The low four bits of a button's style are its type, a number and not separate flags, so they
    // are compared as a whole.
    return button.m_hWnd != nullptr &&
           (::GetWindowLongPtrW(button.m_hWnd, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

void Click(CWnd& button) {
    // Sent, not posted: the button notifies its parent before this returns, so the handler has
    // run.
    if (button.m_hWnd != nullptr)
        ::SendMessageW(button.m_hWnd, BM_CLICK, 0, 0);
}

void ClickArrow(CWnd& upDown, int direction) {
    // The control steps itself, wrap, range and buddy text included.
    if (upDown.m_hWnd == nullptr || direction == 0)
        return;
    RECT area{};
    ::GetClientRect(upDown.m_hWnd, &area);
    const int x = area.right / 2;
    // Aims at the middle of the upper or lower half, where a vertical control has its arrows: with
    // a height of 20, y is 5 for up and 15 for down.
    const int y = direction > 0 ? area.bottom / 4 : area.bottom * 3 / 4;
    ::SendMessageW(upDown.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(upDown.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::pair<int, int> Selection(CWnd& edit) {
    DWORD from = 0;
    DWORD to = 0;
    // The positions are asked for through pointers because the message's return value has only 16
    // bits for each. Without a window both stay 0.
    if (edit.m_hWnd != nullptr)
        ::SendMessageW(edit.m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                       reinterpret_cast<LPARAM>(&to));
    return {static_cast<int>(from), static_cast<int>(to)};
}

bool IsReadOnly(CWnd& edit) {
    return (edit.GetStyle() & ES_READONLY) != 0;
}

int ColumnCount(CWnd& list) {
    const auto header = reinterpret_cast<HWND>(::SendMessageW(list.m_hWnd, LVM_GETHEADER, 0, 0));
    // A list that has no header control counts as having no columns.
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

CString ColumnHeading(CWnd& list, int column) {
    wchar_t text[260] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    // The size includes the terminating null, so a heading is cut after 259 units.
    col.cchTextMax = static_cast<int>(std::size(text));
    if (!::SendMessageW(list.m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                        reinterpret_cast<LPARAM>(&col)))
        return CString();
    return CString(reinterpret_cast<const char16_t*>(text));
}

int ColumnWidth(CWnd& list, int column) {
    return static_cast<int>(
        ::SendMessageW(list.m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

DWORD ExtendedStyle(CWnd& list) {
    return static_cast<DWORD>(::SendMessageW(list.m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

HICON WindowIcon(CWnd& window, bool big) {
    if (window.m_hWnd == nullptr)
        return nullptr;
    return reinterpret_cast<HICON>(
        ::SendMessageW(window.m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

bool ActivateAnotherWindowAndBack(CWnd& window) {
    // STATIC is a system class and needs no registration. The window has no owner, so it is a
    // top-level window that can take the activation from the tested one.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                         nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (other == nullptr)
        return false;
    ::SetForegroundWindow(other);
    ::SetActiveWindow(other);
    // Lets the tested window handle its loss of activation before it is given back.
    ProcessEvents();
    const bool away = ::GetActiveWindow() == other;
    ::SetForegroundWindow(window.m_hWnd);
    ::SetActiveWindow(window.m_hWnd);
    ProcessEvents();
    // Both results are taken before the other window is destroyed, since destroying the active
    // window moves the activation by itself.
    const bool back = ::GetActiveWindow() == window.m_hWnd;
    ::DestroyWindow(other);
    ProcessEvents();
    return away && back;
}

int RunTests(int, char**, int (*run)()) {
    // The common control classes must be registered before a test creates a window of one of them.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    InstallToolkitClock();
    return run();
}

CString ClipboardText() {
    // The clipboard can be open in one place at a time; if another program has it, the result is
    // the same as for no text.
    if (!::OpenClipboard(nullptr))
        return CString();
    CString text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        // The handle still belongs to the clipboard, so it is locked, copied from and unlocked,
        // but not freed.
        if (const auto* units = static_cast<const char16_t*>(::GlobalLock(data))) {
            text = CString(units);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void SetClipboardText(const CString& text) {
    const auto units = text.View();
    // The format ends with a null, which needs room too: "ab" takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (units.size() + 1) * sizeof(char16_t);
    // The clipboard takes only movable memory. Allocating before the clipboard is opened and
    // emptied means that a failure here leaves its contents as they were.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr)
        return;
    if (!::OpenClipboard(nullptr)) {
        ::GlobalFree(block);
        return;
    }
    auto* to = static_cast<char16_t*>(::GlobalLock(block));
    std::copy(units.begin(), units.end(), to);
    to[units.size()] = u'\0';
    ::GlobalUnlock(block);
    ::EmptyClipboard();
    // On success the system owns the block and it must not be freed here; only a refused block is
    // still ours.
    if (::SetClipboardData(CF_UNICODETEXT, block) == nullptr)
        ::GlobalFree(block);
    ::CloseClipboard();
}

}  // namespace platform::testing
