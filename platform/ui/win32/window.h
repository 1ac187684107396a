#pragma once
// What the Win32 backend keeps beside each real window of the layer. Private to the layer.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class CFont;

namespace platform::win32 {

struct WindowInfo {
    HWND dialog = nullptr;         // the dialog a control belongs to; itself for a dialog
    CWnd* handler = nullptr;       // the dialog whose message map takes the window's messages
    WNDPROC systemProc = nullptr;  // the dialog manager's procedure: the default handling
    std::vector<CWnd*> attached;
    std::unique_ptr<CWnd> generic;   // GetDlgItem's wrapper
    std::map<UINT_PTR, int> timers;  // id -> clock handle
    std::unique_ptr<CMenu> systemMenu;
    // Edits: a program-set text too long to show whole, kept whole for GetWindowText, and
    // the start shown in its place; empty while the edit shows its whole text.
    CString fullText;
    std::u16string shownText;
    CString accessibleName;
    CString accessibleDescription;
    LONG accessibleRole = 0;        // the system's role unless set
    bool accessibleServed = false;  // the window answers with the layer's object
    bool textChangesAnnounced = true;
    // An edit whose text changes are not announced: the text it shows, kept here and never
    // sent to it, since the system's edit raises a value change for every text it takes.
    std::optional<std::wstring> quietText;
};

// The window's record, or null for a window the layer never saw.
WindowInfo* Find(HWND hWnd);
WindowInfo& Info(HWND hWnd);
// Forgets a dialog and its controls: timers stop, wrappers are detached.
void Release(HWND dialog);
// The wrapper for any window: the first attached one, else a generic one.
CWnd* WrapperOf(HWND hWnd);
// The window's record and wrappers now belong to replacement, which took its place.
void Rekey(HWND old, HWND replacement);
// Sends to a dialog through its map, or to a control's own procedure; a handler's
// exception is reported here.
LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Inside a catch (...) of a procedure the system calls: reports what was thrown as the
// dispatch reports a layer's exception; an exception of another kind as an improper
// argument. Throws nothing.
void ReportEscaped() noexcept;
// True for a control's notification (a command from a control, WM_NOTIFY) to a dialog
// whose data exchange runs: it never reaches the dialog's map.
bool NotificationLockedOut(const CWnd* handler, UINT message, LPARAM lParam);
// The procedure that takes a dialog's messages into its map, once it is attached.
LRESULT CALLBACK DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A NUL-terminated copy for the system, which a CString's units are not.
inline std::wstring Wide(const CString& text) {
    const auto units = text.View();
    return std::wstring(units.begin(), units.end());
}
inline CString FromWide(const wchar_t* text, std::size_t length) {
    return CString(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}
CString TextOf(HWND hWnd);
HINSTANCE ModuleInstance();
// The executable's own resources (module_resources.cpp): from now on its string table gives
// the program's strings; a dialog template as the executable carries it, not yet visible,
// or nothing when it has none.
void UseModuleStrings();
std::vector<WORD> ModuleDialogTemplate(UINT id);
// Edits (edit.cpp). A program-set text too long to lay out: its start is shown and the whole
// kept; false for a window that is no edit.
bool SetEditText(HWND hWnd, const CString& text);
// The kept whole text while the edit still shows its start, else the shown text.
CString KeptEditText(HWND hWnd, const CString& shown);
// An edit takes read-only by message and a new alignment only by being made again; returns
// the window that has the style (a new one for a new alignment).
HWND RestyleEdit(HWND hWnd, DWORD old, DWORD style);
// Whether the edit's text changes reach assistive technology. While they do not, the layer
// keeps the text (SetEditText's too) and the edit answers for it and is painted with it; the
// system's edit keeps what it held, for the caret and a selection. For edits the user does
// not type into. Announced again, the edit takes the text. Nothing for a window that is no
// edit.
void SetEditChangesAnnounced(HWND hWnd, bool announced);
// A modal loop met a quit request with this code.
void NoteQuit(int code);

}  // namespace platform::win32
