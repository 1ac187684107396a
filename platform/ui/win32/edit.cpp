// Edits: the wrapper's calls, and what the layer does for an edit beyond the system's own
// control (a long outside text, a new style).
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/shown_text.h"
#include "platform/ui/win32/accessible.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
bool IsEdit(HWND hWnd) {
    wchar_t name[16] = {};
    return ::GetClassNameW(hWnd, name, 16) > 0 && ::lstrcmpiW(name, L"Edit") == 0;
}

// An edit's alignment is fixed once it exists: a new edit with the new style takes the old
// one's place, text, font, tab position, focus and wrappers.
HWND RecreateEdit(HWND old, DWORD style) {
    const HWND parent = ::GetParent(old);
    RECT area{};
    ::GetWindowRect(old, &area);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(old, GWL_EXSTYLE));
    const int id = ::GetDlgCtrlID(old);
    const std::wstring text = Wide(TextOf(old));
    const auto font = static_cast<WPARAM>(::SendMessageW(old, WM_GETFONT, 0, 0));
    const bool focused = ::GetFocus() == old;
    const HWND edit = ::CreateWindowExW(exStyle, L"EDIT", text.c_str(), style, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                        ModuleInstance(), nullptr);
    if (edit == nullptr)
        return old;
    ::SendMessageW(edit, WM_SETFONT, font, FALSE);
    ::SetWindowPos(edit, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Rekey(old, edit);
    if (ServesAccessible(edit))
        ServeAccessible(edit);  // the record came over; the window's answering did not
    if (focused)
        ::SetFocus(edit);
    ::DestroyWindow(old);
    return edit;
}
}  // namespace

bool SetEditText(HWND hWnd, const CString& text) {
    if (!IsEdit(hWnd))
        return false;
    WindowInfo& info = Info(hWnd);
    const bool cut = static_cast<std::size_t>(text.GetLength()) > kEditShownUnits;
    info.fullText = cut ? text : CString();
    info.shownText = cut ? ShownLine(text.View(), kEditShownUnits) : std::u16string();
    if (cut)
        ::SetWindowTextW(hWnd, reinterpret_cast<const wchar_t*>(info.shownText.c_str()));
    else
        ::SetWindowTextW(hWnd, Wide(text).c_str());
    return true;
}

CString KeptEditText(HWND hWnd, const CString& shown) {
    WindowInfo* info = Find(hWnd);
    if (info == nullptr || info->fullText.IsEmpty())
        return shown;
    // Unless the user has changed what the edit showed.
    if (shown.View() == info->shownText)
        return info->fullText;
    info->fullText = CString();
    info->shownText.clear();
    return shown;
}

HWND RestyleEdit(HWND hWnd, DWORD old, DWORD style) {
    if (!IsEdit(hWnd))
        return hWnd;
    constexpr DWORD kAlignment = ES_CENTER | ES_RIGHT;
    if ((style ^ old) & kAlignment)
        hWnd = RecreateEdit(hWnd, style);
    if ((style ^ old) & ES_READONLY)
        ::SendMessageW(hWnd, EM_SETREADONLY, (style & ES_READONLY) != 0, 0);
    return hWnd;
}
}  // namespace platform::win32

namespace platform {
void SelectAllText(CWnd& edit) {
    if (edit.m_hWnd != nullptr)
        ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, -1);
}
}  // namespace platform

void CEdit::SetSel(int start, int end) {
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD from = 0;
    DWORD to = 0;
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                       reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

BOOL CEdit::GetReadOnly() const {
    return (GetStyle() & ES_READONLY) != 0;
}
