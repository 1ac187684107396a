// The draw: start, spin, stop, hold, finalise.
#include "draw/draw.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "platform/core/string_table.h"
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
    UpdateCopyCommand();
}

void CLumivoDlg::OnBnClickedStart() {
    if (!UpdateData(TRUE))
        return;
    if (m_roster.GetSize() == 0) {
        ShowPoolEmpty();
        return;
    }
    // Enter pressed the focused start button: the next Enter is to stop the spin, so the
    // focus must not move on to close when start is disabled.
    if (m_btnStart.HasFocus())
        GotoDlgCtrl(GetDlgItem(IDC_STOP));
    m_btnStart.EnableWindow(FALSE);
    m_listWinners.DeleteAllItems();
    UpdateCopyCommand();
    crt::srand(GetTickCount());
    m_nPick = 1;
    m_nStopIndex = -1;
    // The start's own pick can be fixed before the first tick shows it.
    m_nCurrent = static_cast<std::int32_t>(draw::FairIndex(m_roster.GetSize()));
    m_state = DrawState::Spinning;
    SetTimer(DRAW_TIMER, kTickMs, nullptr);
    // While the readout spins, Enter stops it.
    SetDefID(IDC_STOP);
    Announce(WinnersText(IDS_ANNOUNCE_STARTED_ONE, IDS_ANNOUNCE_STARTED, m_nCount));
}

CString CLumivoDlg::WinnersText(UINT one, UINT many, std::uint32_t winners) {
    if (winners == 1)
        return platform::LoadString(one);
    return FormatMessageText(platform::LoadString(many), crt::FormatUnsigned(winners).View());
}

void CLumivoDlg::ShowPoolEmpty() {
    if (m_nRosterSize == 0)
        AfxMessageBox(
            FormatMessageText(platform::LoadString(IDS_ROSTER_HOLDS_NONE), m_strRosterPath.View()),
            MB_OK);
    else
        AfxMessageBox(platform::LoadString(IDS_POOL_EMPTY), MB_OK);
}

void CLumivoDlg::OnBnClickedStop() {
    // A negative index fixes nothing: between two picks no record is on show.
    if (m_state == DrawState::Spinning)
        m_nStopIndex = m_nCurrent;
}

void CLumivoDlg::OnTimer(UINT_PTR nIDEvent) {
    CDialogEx::OnTimer(nIDEvent);
    if (m_state != DrawState::Spinning)
        return;
    if (m_nStopIndex < 0) {
        m_nCurrent = static_cast<std::int32_t>(draw::FairIndex(m_roster.GetSize()));
        m_editReadout.SetWindowText(GetDrawText(m_nCurrent));
        return;
    }
    FinalisePick();
}

void CLumivoDlg::FinalisePick() {
    m_state = DrawState::Holding;
    // Should anything below fail, the pick ends without a winner and the spin goes on,
    // rather than the same stop being finalised tick after tick or the draw stalling.
    struct Resume {
        CLumivoDlg& dlg;
        ~Resume() {
            if (dlg.m_state != DrawState::Holding)
                return;
            dlg.m_nStopIndex = -1;
            dlg.m_nCurrent = -1;
            dlg.m_state = DrawState::Spinning;
            dlg.SetTimer(DRAW_TIMER, kTickMs, nullptr);
        }
    } resume{*this};

    const CString winner = GetDrawText(m_nStopIndex);
    m_editReadout.SetWindowText(winner);
    // Said at once, and heard during the hold: the screen reader's questions about it are
    // answered while the thread sleeps.
    const CString place = FormatMessageText(platform::LoadString(IDS_ANNOUNCE_PLACE),
                                            crt::FormatUnsigned(m_nPick).View(),
                                            crt::FormatUnsigned(m_nCount).View());
    Announce(
        FormatMessageText(platform::LoadString(IDS_ANNOUNCE_WINNER), place.View(), winner.View()));
    // Disarmed before the flush, so no tick can reach this pick from inside it.
    KillTimer(DRAW_TIMER);
    FlushMessageQueue();
    Sleep(kHoldMs);
    // Keys and clicks made while the winner was held were aimed at a window that did not
    // answer: a second Enter must not start a new draw and empty the winners list.
    DiscardInputMessages();
    SetTimer(DRAW_TIMER, kTickMs, nullptr);
    AddWinnerRow(m_nStopIndex);
    m_roster.RemoveAt(m_nStopIndex);
    m_nStopIndex = -1;
    // The index now names the record that moved into the winner's place, which is not
    // on show: nothing can be fixed until the next tick shows a record.
    m_nCurrent = -1;

    if (m_nPick < m_nCount && m_roster.GetSize() > 0) {
        ++m_nPick;
        m_state = DrawState::Spinning;
        return;
    }
    const bool ranOut = m_nPick < m_nCount;
    const std::uint32_t drawn = m_nPick;
    EndDraw();
    Announce(WinnersText(IDS_ANNOUNCE_FINISHED_ONE, IDS_ANNOUNCE_FINISHED, drawn));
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
    m_state = DrawState::Idle;
    m_btnStart.EnableWindow(TRUE);
    SetDefID(IDOK);
    // The focus went to stop when start was disabled under it; Enter starts again.
    if (CWnd* stop = GetDlgItem(IDC_STOP); stop != nullptr && stop->HasFocus())
        GotoDlgCtrl(&m_btnStart);
}
