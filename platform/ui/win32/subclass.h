#pragma once
// A procedure put in front of a window's own, as comctl32's SetWindowSubclass puts one, but
// with the procedure it took the place of kept in this process: SetWindowSubclass keeps its
// chain in a window property and looks it up twice for every message, and under Wine every
// property lookup is a call to the window server. Private to the layer.
#include <windows.h>

namespace platform::win32 {

// Takes the window's messages first; hands one on with ::CallWindowProcW(next, ...).
using SubclassProc = LRESULT (*)(WNDPROC next, HWND hWnd, UINT message, WPARAM wParam,
                                 LPARAM lParam);

namespace subclass_detail {
struct Link {
    WNDPROC next = nullptr;
    bool active = false;
};
// The link of `own` on the window, or null.
Link* Find(HWND hWnd, WNDPROC own);
bool Install(HWND hWnd, WNDPROC own);
void Uninstall(HWND hWnd, WNDPROC own);
void Forget(HWND hWnd, WNDPROC own);

template <SubclassProc Proc>
LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Link* link = Find(hWnd, &Procedure<Proc>);
    if (link == nullptr)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const WNDPROC next = link->next;
    const LRESULT result = link->active ? Proc(next, hWnd, message, wParam, lParam)
                                        : ::CallWindowProcW(next, hWnd, message, wParam, lParam);
    // The window's last message: what it carried about the window goes with it.
    if (message == WM_NCDESTROY)
        Forget(hWnd, &Procedure<Proc>);
    return result;
}
}  // namespace subclass_detail

// Puts Proc in front of the window's procedure; false when it already is, or the window
// took no new procedure.
template <SubclassProc Proc>
bool AddSubclass(HWND hWnd) {
    return subclass_detail::Install(hWnd, &subclass_detail::Procedure<Proc>);
}

// Takes Proc out again. Where another procedure came in front of it since, it stays in the
// chain and only hands every message on.
template <SubclassProc Proc>
void RemoveSubclass(HWND hWnd) {
    subclass_detail::Uninstall(hWnd, &subclass_detail::Procedure<Proc>);
}

}  // namespace platform::win32
