#pragma once
// CWnd: a wrapper that refers to one window of the layer and sends it messages.
//
// A dialog's messages run through its message map (WindowProc); a control has no map of
// its own and only the layer's default handling. Wrappers own no window: the window
// belongs to its dialog, and a wrapper is detached when its window goes.
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/types.h"
#include "platform/ui/msgmap.h"
#include "platform/ui/winconst.h"

class CFont;
class CMenu;

#ifndef _WIN32
// On Windows these are the system's (winconst.h brings its headers).
struct WindowData;
using HWND = WindowData*;

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
using LPRECT = RECT*;

struct WINDOWPOS {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};
#endif

struct CRect : RECT {
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class CWnd : public CCmdTarget {
  public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND hWnd);
    void Detach();

    // Dispatches at once; an exception that escapes a handler is reported here, as the
    // message loop would, and 0 is returned.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for the thread's event loop.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    // Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    void SetFocus();
    bool HasFocus() const;
    int GetDlgCtrlID() const;
    // The wrapper of a child window by id; valid while the window lives; null if none.
    CWnd* GetDlgItem(int id) const;
    DWORD GetStyle() const;
    // Adds and removes style bits; the frame is not refreshed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon, BOOL big);

    // Arming an armed id restarts it; every expiry sends WM_TIMER with the id.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* callback);
    BOOL KillTimer(UINT_PTR id);

    void GetClientRect(LPRECT rect) const;
    BOOL IsIconic() const;
    // The window's own menu (see menu.h); null for windows without WS_SYSMENU.
    CMenu* GetSystemMenu(BOOL revert);

    // What assistive technology is told beyond what the window shows. A screen reader says
    // the name, then the role, then the description; the name is the window's text or
    // its label's unless set here.
    void SetAccessibleName(const CString& name);
    void SetAccessibleDescription(const CString& description);
    // Whether assistive technology hears of the texts the program sets into this control
    // (on by default); it reads the text whenever it asks. Off for a text that changes
    // faster than anyone could listen.
    void SetTextChangesAnnounced(bool announced);
    // Has assistive technology speak the text now, for the window's dialog, without moving
    // the focus.
    void Announce(const CString& text);

    HWND m_hWnd = nullptr;

    // Messages to this window go here when it is attached as the window's handler.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message now being handled.
    LRESULT Default();

    // Default handlers, for derived handlers to pass a message on.
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnEraseBkgnd(CDC* dc);
    HCURSOR OnQueryDragIcon();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

  private:
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Current> m_current;
};

// Dispatches every message waiting for the thread, repaints and input included, straight
// to its window: the dialogs' own keyboard handling (Esc, Enter, Tab) is off meanwhile.
void FlushMessageQueue();

// Drops every keyboard and mouse message waiting for the thread, or sent by the window
// system up to now; everything else (painting, timers, other window messages) runs.
void DiscardInputMessages();
