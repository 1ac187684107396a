// The control wrappers on the common controls: each sends its control's own messages.
#include "platform/ui/controls.h"

#include <algorithm>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/win32/window.h"

using platform::win32::FromWide;
using platform::win32::Wide;

namespace platform {
// A start of 0 with an end of -1 is the edit control's own form for the whole text, so the length
// need not be asked first.
void SelectAllText(CWnd& edit) {
    if (edit.m_hWnd != nullptr)
        ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, -1);
}
}  // namespace platform

// Takes the message's special values too: 0 and -1 select everything, and a start of -1 drops the
// selection.
void CEdit::SetSel(int start, int end) {
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
}

// The ends come back through pointers because the message's return value packs them into 16 bits
// each, too few for long texts. Without a window both stay 0.
void CEdit::GetSel(int& start, int& end) const {
    DWORD from = 0;
    DWORD to = 0;
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                       reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

// The edit control keeps its read-only state in this style bit, so the answer follows later
// changes as well as the creation style.
BOOL CEdit::GetReadOnly() const {
    return (GetStyle() & ES_READONLY) != 0;
}

void CButton::Click() {
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, BM_CLICK, 0, 0);
}

// A negative width or subItem counts as not given: its mask bit stays off and the control ignores
// the field. Returns the new column's index, or -1 on failure.
int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width,
                            int subItem) {
    // A named copy, because pszText needs a writable pointer that stays valid until the message
    // returns.
    std::wstring text = Wide(heading);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = format;
    col.pszText = text.data();
    if (width >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    if (subItem >= 0) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = subItem;
    }
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                                           reinterpret_cast<LPARAM>(&col)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

// Returns the index the row really got, or -1. In a list that sorts itself this may differ from
// the one asked for, so later calls for the row should use the result.
int CListCtrl::InsertItem(int item, const CString& text) {
    std::wstring units = Wide(text);
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = item;
    row.pszText = units.data();
    return static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

// The row travels in wParam and only the column in the structure; column 0 is the item's own
// label. This message needs no mask.
BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    std::wstring units = Wide(text);
    LVITEMW cell{};
    cell.iSubItem = subItem;
    cell.pszText = units.data();
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                                            reinterpret_cast<LPARAM>(&cell)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    // The control copies at most the buffer's size; grow it until the text fits.
    std::wstring buffer(256, L'\0');
    for (;;) {
        LVITEMW cell{};
        cell.iSubItem = subItem;
        cell.pszText = buffer.data();
        cell.cchTextMax = static_cast<int>(buffer.size());
        const auto copied = static_cast<std::size_t>(::SendMessageW(
            m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell)));
        // The count leaves out the terminator, so a full buffer may mean a cut text. With 256
        // units, 254 copied returns at once, while 255 doubles the buffer to 512 and asks again.
        if (copied + 1 < buffer.size())
            return FromWide(buffer.data(), copied);
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}

// The list keeps no count of its own for this; its header control has one item per column. A list
// without a header gives 0.
int CListCtrl::GetColumnCount() const {
    const auto header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Holds up to 259 units and the terminator; a longer heading comes back cut, and a column that
// doesn't exist gives an empty string.
CString CListCtrl::GetColumnHeading(int column) const {
    wchar_t text[260] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = static_cast<int>(std::size(text));
    if (!::SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                        reinterpret_cast<LPARAM>(&col)))
        return CString();
    return CString(reinterpret_cast<const char16_t*>(text));
}

int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    const auto previous = reinterpret_cast<HWND>(::SendMessageW(
        m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0));
    return platform::win32::WrapperOf(previous);
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    return platform::win32::WrapperOf(
        reinterpret_cast<HWND>(::SendMessageW(m_hWnd, UDM_GETBUDDY, 0, 0)));
}

// The message wants the upper limit in the low word, hence the swapped look: 0 to 100 is sent as
// 0x00000064.
void CSpinButtonCtrl::SetRange(short lower, short upper) {
    ::SendMessageW(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

// Here the lower limit goes first, in wParam, and both keep their full 32 bits.
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    ::SendMessageW(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

// Zeroed first, so that both are defined even when no control answers. The 32-bit query also reads
// limits set through SetRange.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    lower = upper = 0;
    ::SendMessageW(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                   reinterpret_cast<LPARAM>(&upper));
}

void CSpinButtonCtrl::Step(int delta) {
    // A click on the arrow: the control steps itself, wrap, range and buddy text included.
    if (m_hWnd == nullptr || delta == 0)
        return;
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    // Assumes the arrows stand one above the other: in a control 20 pixels high, a positive delta
    // clicks at y = 5, the up arrow, and a negative one at y = 15, the down arrow.
    const int x = area.right / 2;
    const int y = delta > 0 ? area.bottom / 4 : area.bottom * 3 / 4;
    // One press and release per step, so -3 clicks the down arrow three times. The release must
    // follow each press, since a held arrow keeps the mouse captured and goes on stepping by
    // timer.
    for (int i = 0; i < std::abs(delta); ++i) {
        ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
}
