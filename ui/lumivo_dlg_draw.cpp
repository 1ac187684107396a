// The draw: start, spin, stop, hold, finalise.
#include <optional>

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
    m_draw.Start(m_roster.GetSize(), GetTickCount());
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
    m_draw.Stop();
}

void CLumivoDlg::OnTimer(UINT_PTR nIDEvent) {
    CDialogEx::OnTimer(nIDEvent);
    const std::optional<draw::Session::Shown> shown = m_draw.Tick();
    if (!shown)
        return;
    if (shown->winner)
        FinalisePick(shown->index);
    else
        m_editReadout.SetWindowText(GetDrawText(static_cast<std::int32_t>(shown->index)));
}

void CLumivoDlg::FinalisePick(INT_PTR winner) {
    std::optional<draw::Session::Next> next;
    try {
        next = HoldWinner(winner);
    } catch (...) {
        // The pick ends without a winner and the spin goes on, rather than the same stop
        // being finalised tick after tick or the draw stalling.
        if (m_draw.DropPick())
            SetTimer(DRAW_TIMER, kTickMs, nullptr);
        throw;
    }
    if (next)
        EndPick(*next);
}

std::optional<draw::Session::Next> CLumivoDlg::HoldWinner(INT_PTR winner) {
    const auto index = static_cast<std::int32_t>(winner);
    const CString text = GetDrawText(index);
    m_editReadout.SetWindowText(text);
    // Said at once, and heard during the hold: the screen reader's questions about it are
    // answered while the thread sleeps.
    const CString place = FormatMessageText(platform::LoadString(IDS_ANNOUNCE_PLACE),
                                            crt::FormatUnsigned(m_draw.Pick()).View(),
                                            crt::FormatUnsigned(m_nCount).View());
    Announce(
        FormatMessageText(platform::LoadString(IDS_ANNOUNCE_WINNER), place.View(), text.View()));
    // Disarmed before the flush, so no tick can reach this pick from inside it.
    KillTimer(DRAW_TIMER);
    FlushMessageQueue();
    Sleep(kHoldMs);
    // Keys and clicks made while the winner was held were aimed at a window that did not
    // answer: a second Enter must not start a new draw and empty the winners list.
    DiscardInputMessages();
    SetTimer(DRAW_TIMER, kTickMs, nullptr);
    // A start that reached the dialog in the flush began a new draw, which owns the list and
    // the pool from then on.
    if (!m_draw.IsHolding())
        return std::nullopt;
    AddWinnerRow(index);
    m_roster.RemoveAt(winner);
    return m_draw.FinishPick(m_nCount);
}

void CLumivoDlg::EndPick(draw::Session::Next next) {
    if (next == draw::Session::Next::AnotherPick)
        return;
    const std::uint32_t drawn = m_draw.Pick();
    EndDraw();
    Announce(WinnersText(IDS_ANNOUNCE_FINISHED_ONE, IDS_ANNOUNCE_FINISHED, drawn));
    if (next == draw::Session::Next::PoolRanOut)
        AfxMessageBox(FormatMessageText(platform::LoadString(IDS_POOL_RAN_OUT),
                                        crt::FormatUnsigned(drawn).View(),
                                        crt::FormatUnsigned(m_nCount).View()),
                      MB_OK);
}

void CLumivoDlg::EndDraw() {
    if (m_nCount > 1)
        m_editReadout.SetWindowText(CString());
    KillTimer(DRAW_TIMER);
    m_btnStart.EnableWindow(TRUE);
    SetDefID(IDOK);
    // The focus went to stop when start was disabled under it; Enter starts again.
    if (CWnd* stop = GetDlgItem(IDC_STOP); stop != nullptr && stop->HasFocus())
        GotoDlgCtrl(&m_btnStart);
}
