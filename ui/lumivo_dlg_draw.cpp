// The draw: start, spin, stop, hold, finalise.
#include "draw/draw.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "platform/core/strings.h"
#include "platform/ui/app.h"
#include "platform/ui/prompts.h"
#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

CString CLumivoDlg::GetDrawText(std::int32_t index) const {
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint64_t>(m_roster.GetSize()))
        return {};
    return draw::ReadoutText(m_roster[index]);
}

void CLumivoDlg::AddWinnerRow(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint64_t>(m_roster.GetSize()))
        return;
    const draw::WinnerCells cells = draw::WinnerRow(m_roster[index]);
    const int row = m_listWinners.InsertItem(m_listWinners.GetItemCount(), cells[0]);
    for (int column = 1; column < static_cast<int>(cells.size()); ++column)
        if (!cells[static_cast<std::size_t>(column)].IsEmpty())
            m_listWinners.SetItemText(row, column, cells[static_cast<std::size_t>(column)]);
}

void CLumivoDlg::OnBnClickedStart() {
    if (!UpdateData(TRUE))
        return;
    if (m_roster.GetSize() == 0) {
        AfxMessageBox(platform::LoadString(IDS_POOL_EMPTY), MB_OK);
        return;
    }
    m_btnStart.EnableWindow(FALSE);
    m_listWinners.DeleteAllItems();
    crt::srand(GetTickCount());
    m_nPick = 1;
    m_nStopIndex = -1;
    m_nCurrent = static_cast<std::int32_t>(draw::FairIndex(m_roster.GetSize()));
    m_bDrawing = true;
    // The start's own pick can be fixed before the first tick shows it.
    m_bCanStop = true;
    SetTimer(DRAW_TIMER, kTickMs, nullptr);
    // While the readout spins, Enter stops it.
    SetDefID(IDC_STOP);
}

void CLumivoDlg::OnBnClickedStop() {
    // Between two picks no record is on show, so there is nothing to fix.
    if (m_bDrawing && m_bCanStop && !m_bFinalising)
        m_nStopIndex = m_nCurrent;
}

void CLumivoDlg::OnTimer(UINT_PTR nIDEvent) {
    CDialogEx::OnTimer(nIDEvent);
    if (!m_bDrawing || m_bFinalising)
        return;
    if (m_nStopIndex < 0) {
        m_nCurrent = static_cast<std::int32_t>(draw::FairIndex(m_roster.GetSize()));
        m_bCanStop = true;
        m_editReadout.SetWindowText(GetDrawText(m_nCurrent));
        return;
    }
    FinalisePick();
}

void CLumivoDlg::FinalisePick() {
    m_bFinalising = true;
    m_bCanStop = false;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_bFinalising};

    m_editReadout.SetWindowText(GetDrawText(m_nStopIndex));
    // Disarmed before the flush, so no tick can reach this pick from inside it.
    KillTimer(DRAW_TIMER);
    FlushMessageQueue();
    Sleep(kHoldMs);
    SetTimer(DRAW_TIMER, kTickMs, nullptr);
    AddWinnerRow(m_nStopIndex);
    m_roster.RemoveAt(m_nStopIndex);
    m_nStopIndex = -1;

    if (m_nPick < m_nCount && m_roster.GetSize() > 0) {
        ++m_nPick;
        return;
    }
    const bool ranOut = m_nPick < m_nCount;
    const std::uint32_t drawn = m_nPick;
    EndDraw();
    if (ranOut)
        AfxMessageBox(FormatMessageText(platform::LoadString(IDS_POOL_RAN_OUT),
                                        crt::FormatUnsigned(drawn).View(),
                                        crt::FormatUnsigned(m_nCount).View()),
                      MB_OK);
}

void CLumivoDlg::EndDraw() {
    if (m_nCount > 1)
        m_editReadout.SetWindowText(CString());
    KillTimer(DRAW_TIMER);
    m_bDrawing = false;
    m_bCanStop = false;
    m_btnStart.EnableWindow(TRUE);
    SetDefID(IDOK);
}
