// The window's own look: background, icon, the window menu's entries.
#include "platform/ui/gdi.h"
#include "ui/about_dlg.h"
#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

void CLumivoDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off
    // first: 0x0023 becomes 0x0020 and still means copy.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    if ((id & 0xFFF0) == IDM_COPYWINNERS) {
        CopyWinners();
        return;
    }
    // Moving, sizing, closing and the other standard commands arrive here too and work only if
    // they are passed on.
    CDialogEx::OnSysCommand(id, lParam);
}

void CLumivoDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    // Needed even for a lone icon: CPaintDC validates the area, and without that WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The added 1 rounds an odd gap up: a client width of 37 and an icon of 32 give (37 - 32 + 1)
    // / 2 = 3.
    const int x = (rect.Width() - cx + 1) / 2;
    const int y = (rect.Height() - cy + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CLumivoDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CLumivoDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    CDialogEx::OnWindowPosChanging(pos);
}

void CLumivoDlg::OnSize(UINT type, int cx, int cy) {
    CDialogEx::OnSize(type, cx, cy);
}

BOOL CLumivoDlg::OnEraseBkgnd(CDC* dc) {
    // Without the bitmap there is no size to stretch from: the default erase does it.
    if (!m_bmpBackground.IsLoaded())
        return CDialogEx::OnEraseBkgnd(dc);
    CRect rect;
    GetClientRect(&rect);
    BITMAP bitmap;
    m_bmpBackground.GetObject(sizeof(BITMAP), &bitmap);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&m_bmpBackground);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. The whole
    // bitmap is stretched over it, whatever its proportions.
    dc->StretchBlt(0, 0, rect.right, rect.bottom, &memory, 0, 0, bitmap.bmWidth, bitmap.bmHeight,
                   SRCCOPY);
    // The bitmap must leave the memory context before that is destroyed, since m_bmpBackground
    // outlives this call.
    memory.SelectObject(previous);
    return TRUE;
}
