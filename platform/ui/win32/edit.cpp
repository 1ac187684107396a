// Edits: what the layer does for an edit beyond the system's own control (a long outside
// text, a new style, a text whose changes are not announced, the whole text selected).
#include <algorithm>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/shown_text.h"
#include "platform/ui/win32/accessible.h"
#include "platform/ui/win32/subclass.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
bool IsEdit(HWND hWnd) {
    wchar_t name[16] = {};
    return ::GetClassNameW(hWnd, name, 16) > 0 && ::lstrcmpiW(name, L"Edit") == 0;
}

// The rectangle the edit lays its line out in: the client area less the margins.
RECT FormattingRect(HWND hWnd) {
    RECT area{};
    ::SendMessageW(hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return area;
}

// Where the edit's line starts in area with the font in dc: as the style aligns it, and at
// the left edge when the line is wider than the area, so that its start shows.
int LineLeft(HWND hWnd, HDC dc, const std::wstring& text, const RECT& area) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const LONG room = area.right - area.left - extent.cx;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hWnd, GWL_STYLE));
    if (room <= 0 || (style & (ES_CENTER | ES_RIGHT)) == 0)
        return area.left;
    return (style & ES_RIGHT) ? area.left + room : area.left + room / 2;
}

// Paints the kept text as the system's edit paints its own: the background and colours its
// parent gives, its font, its alignment, one line of plain text.
void PaintQuiet(HWND hWnd, HDC dc, const std::wstring& text) {
    const int saved = ::SaveDC(dc);
    const bool enabled = ::IsWindowEnabled(hWnd);
    const bool readOnly = (::GetWindowLongPtrW(hWnd, GWL_STYLE) & ES_READONLY) != 0;
    const UINT colours = readOnly || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    const HWND parent = ::GetParent(hWnd) ? ::GetParent(hWnd) : hWnd;
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
        parent, colours, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hWnd)));
    if (brush == nullptr)
        brush = reinterpret_cast<HBRUSH>(::DefWindowProcW(
            parent, colours, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hWnd)));
    RECT client{};
    ::GetClientRect(hWnd, &client);
    ::FillRect(dc, &client, brush);
    if (!enabled)
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    if (const auto font = reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)))
        ::SelectObject(dc, font);
    RECT area = FormattingRect(hWnd);
    area.left = LineLeft(hWnd, dc, text, area);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    ::RestoreDC(dc, saved);
}

// The caret stands where the kept line starts, as after the system's edit took a text; the
// edit itself would place it in what it holds.
void PlaceCaret(HWND hWnd, const std::wstring& text) {
    if (::GetFocus() != hWnd)
        return;
    const HDC dc = ::GetDC(hWnd);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)));
    const RECT area = FormattingRect(hWnd);
    const int left = LineLeft(hWnd, dc, text, area);
    ::SelectObject(dc, old);
    ::ReleaseDC(hWnd, dc);
    POINT at{};
    if (::GetCaretPos(&at) && (at.x != left || at.y != area.top))
        ::SetCaretPos(left, area.top);
}

// The kept text changed: painted later, as the edit paints a new text, and the parent told
// as the edit tells it of a text it was sent.
void QuietChanged(HWND hWnd, const std::wstring& text) {
    ::InvalidateRect(hWnd, nullptr, FALSE);
    PlaceCaret(hWnd, text);
    if (!(::GetWindowLongPtrW(hWnd, GWL_STYLE) & ES_MULTILINE))
        ::SendMessageW(::GetParent(hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hWnd), EN_CHANGE),
                       reinterpret_cast<LPARAM>(hWnd));
}

LRESULT CopyOut(const std::wstring& text, WPARAM room, LPARAM buffer) {
    if (room == 0 || buffer == 0)
        return 0;
    const std::size_t length = std::min<std::size_t>(text.size(), room - 1);
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    std::copy_n(text.data(), length, out);
    out[length] = L'\0';
    return static_cast<LRESULT>(length);
}

// EM_GETLINE of a single line: the room is the buffer's first unit; no NUL follows.
LRESULT CopyLine(const std::wstring& text, LPARAM buffer) {
    if (buffer == 0)
        return 0;
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<WORD>(*out));
    std::copy_n(text.data(), length, out);
    return static_cast<LRESULT>(length);
}

// The edit places its caret again after these.
bool MovesCaret(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SETFOCUS ||
           message == EM_SETSEL || message == WM_SIZE || message == WM_SETFONT;
}

// Answers for the kept text and paints it; the edit's own text stays as it was.
LRESULT QuietProc(WNDPROC next, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowInfo* info = Find(hWnd);
    std::wstring* kept = info != nullptr && info->quietText ? &*info->quietText : nullptr;
    if (kept == nullptr) {
        RemoveSubclass<&QuietProc>(hWnd);
        return ::CallWindowProcW(next, hWnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(kept->size());
        case WM_GETTEXT:
            return CopyOut(*kept, wParam, lParam);
        case EM_LINELENGTH:  // what screen readers read a line by
            return static_cast<LRESULT>(kept->size());
        case EM_GETLINE:
            return CopyLine(*kept, lParam);
        case WM_SETTEXT:
            *kept = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            QuietChanged(hWnd, *kept);
            return TRUE;
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            if (wParam != 0) {
                PaintQuiet(hWnd, reinterpret_cast<HDC>(wParam), *kept);
                return 0;
            }
            PAINTSTRUCT paint;
            if (const HDC dc = ::BeginPaint(hWnd, &paint)) {
                PaintQuiet(hWnd, dc, *kept);
                ::EndPaint(hWnd, &paint);
            }
            return 0;
        }
        default:
            break;
    }
    const LRESULT result = ::CallWindowProcW(next, hWnd, message, wParam, lParam);
    if (MovesCaret(message))
        PlaceCaret(hWnd, *kept);
    return result;
}

void KeepQuiet(HWND hWnd) {
    AddSubclass<&QuietProc>(hWnd);
    ServeAccessible(hWnd);  // its value is the kept text
    PlaceCaret(hWnd, *Info(hWnd).quietText);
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
    if (Info(edit).quietText)
        KeepQuiet(edit);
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
    std::wstring shown =
        cut ? std::wstring(info.shownText.begin(), info.shownText.end()) : Wide(text);
    if (info.quietText) {
        *info.quietText = std::move(shown);
        QuietChanged(hWnd, *info.quietText);
    } else {
        ::SetWindowTextW(hWnd, shown.c_str());
    }
    return true;
}

void SetEditChangesAnnounced(HWND hWnd, bool announced) {
    if (!IsEdit(hWnd))
        return;
    WindowInfo& info = Info(hWnd);
    if (announced != info.quietText.has_value())
        return;
    if (!announced) {
        info.quietText = Wide(TextOf(hWnd));
        KeepQuiet(hWnd);
        return;
    }
    const std::wstring text = std::move(*info.quietText);
    info.quietText.reset();
    RemoveSubclass<&QuietProc>(hWnd);
    ::SetWindowTextW(hWnd, text.c_str());
    ::InvalidateRect(hWnd, nullptr, TRUE);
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
