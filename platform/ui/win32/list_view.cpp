// The list view in report view: the wrapper's calls, each the control's own message.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/win32/window.h"

using platform::win32::FromWide;
using platform::win32::Wide;

// Works the list control by sending it messages; the rows and columns live in the control and no
// copy is kept here. Text is passed as a local wide string, because the structs want a writable
// pointer, and it stays alive until SendMessageW returns. InsertItem makes a row with its first
// text, and SetItemText can then fill the other columns.
int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width,
                            int subItem) {
    std::wstring text = Wide(heading);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = format;
    col.pszText = text.data();
    // The control reads only fields named in the mask, so a negative width or subItem leaves that
    // choice to the control.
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

int CListCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

// Use the returned index for later calls: a sorting list may place the row elsewhere, and -1 means
// failure.
int CListCtrl::InsertItem(int item, const CString& text) {
    std::wstring units = Wide(text);
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = item;
    row.pszText = units.data();
    return static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    std::wstring units = Wide(text);
    LVITEMW cell{};
    // The row travels in wParam, so iItem and the mask stay unset.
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
        // A full buffer may hold cut text: 255 units copied into 256 could be an exact fit or not,
        // so it is read again with 512.
        if (copied + 1 < buffer.size())
            return FromWide(buffer.data(), copied);
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}
