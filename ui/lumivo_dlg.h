#pragma once
// CLumivoDlg: the main window, the glue between the platform's dialog and the rules.
//
// It owns the participant pool and the draw's session. The rules themselves live in roster/
// (opening and reading the file, cutting fields) and draw/ (the session's picks, the fair
// index, readout texts, winner cells); this class only moves their results onto the screen
// and reacts to the buttons, the timer and the window's messages.
#include <cstdint>
#include <optional>

#include "draw/session.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "roster/roster.h"

class CLumivoDlg : public CDialogEx {
  public:
    static constexpr UINT_PTR DRAW_TIMER = 1;
    static constexpr UINT kTickMs = 100;
    static constexpr DWORD kHoldMs = 2000;

    explicit CLumivoDlg(CWnd* parent = nullptr);
    ~CLumivoDlg() override;

    // Where a draw stands (see draw::Session).
    using DrawState = draw::Session::State;

    // For tests: what the dialog holds.
    const roster::Pool& Pool() const { return m_roster; }
    DrawState State() const { return m_draw.GetState(); }
    bool IsDrawing() const { return m_draw.IsDrawing(); }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT type, int cx, int cy);
    void OnBnClickedStart();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnBnClickedStop();
    void OnLvnKeydownWinners(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

  public:
    void LoadRoster();
    void InitWinnerColumns();
    CString GetDrawText(std::int32_t index) const;
    void AddWinnerRow(std::int32_t index);

  private:
    void DescribeForAssistiveTechnology();
    // The winners list onto the clipboard, as a table; nothing while it is empty.
    void CopyWinners();
    // The window menu's copy entry is greyed while the list is empty.
    void UpdateCopyCommand();
    void FinalisePick(INT_PTR winner);
    // Shows and holds the winner, then adds its row and takes it out of the pool; nothing
    // when a draw started meanwhile took the pick over.
    std::optional<draw::Session::Next> HoldWinner(INT_PTR winner);
    void EndPick(draw::Session::Next next);
    void EndDraw();
    // "one" for a single winner, otherwise "many" with the number.
    static CString WinnersText(UINT one, UINT many, std::uint32_t winners);
    void ShowPoolEmpty();

    HICON m_hIcon;
    CFont m_fontReadout;
    roster::Pool m_roster;
    draw::Session m_draw;
    CBitmap m_bmpBackground;
    CEdit m_editReadout;
    CString m_strReadout;
    CListCtrl m_listWinners;
    CEdit m_editCount;
    UINT m_nCount = 1;
    CSpinButtonCtrl m_spinCount;
    CButton m_btnStart;
    // The roster chosen at start-up, and how many participants it held.
    CString m_strRosterPath;
    INT_PTR m_nRosterSize = 0;
};
