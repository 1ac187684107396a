/*
 * Sets up the main window and its participant pool. The constructor registers the resources, so
 * the strings are in place when OnInitDialog asks for them. OnInitDialog then prepares the menu,
 * controls and list columns, and runs LoadRoster, which fills the pool or posts a quit. After
 * that, the message map hands control to the button, timer and list handlers.
 */
#include "ui/lumivo_dlg.h"

#include "platform/core/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/prompts.h"
#include "ui/resource.h"

CLumivoDlg::CLumivoDlg(CWnd* parent) : CDialogEx(IDD_MAIN, parent), m_hIcon(nullptr) {
    ui::RegisterResources();
    m_hIcon = LoadIcon(IDR_MAINFRAME);
}

CLumivoDlg::~CLumivoDlg() = default;

// Start carries IDOK, so its entry here replaces the stock OK handling, which would close the
// dialog. IDCANCEL has no entry and stays with the base class.
BEGIN_MESSAGE_MAP(CLumivoDlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_WINDOWPOSCHANGING()
ON_WM_TIMER()
ON_WM_SIZE()
ON_BN_CLICKED(IDOK, &CLumivoDlg::OnBnClickedStart)
ON_WM_ERASEBKGND()
ON_BN_CLICKED(IDC_STOP, &CLumivoDlg::OnBnClickedStop)
ON_NOTIFY(LVN_KEYDOWN, IDC_WINNERS, &CLumivoDlg::OnLvnKeydownWinners)
END_MESSAGE_MAP()

void CLumivoDlg::DoDataExchange(CDataExchange* dx) {
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_READOUT, m_editReadout);
    DDX_Text(dx, IDC_READOUT, m_strReadout);
    DDX_Control(dx, IDC_WINNERS, m_listWinners);
    DDX_Control(dx, IDC_COUNT, m_editCount);
    DDX_Text(dx, IDC_COUNT, m_nCount);
    // Must follow the transfer of m_nCount, so that it checks the new value: 1 and 10 pass, 0 and
    // 11 do not.
    DDV_MinMaxUInt(dx, m_nCount, 1, 10);
    DDX_Control(dx, IDC_COUNT_SPIN, m_spinCount);
    DDX_Control(dx, IDOK, m_btnStart);
}

BOOL CLumivoDlg::OnInitDialog() {
    // Comes first because it runs DoDataExchange, which attaches the control members used below.
    CDialogEx::OnInitDialog();

    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        const CString about = platform::LoadString(IDS_ABOUTBOX);
        // Without an About text the copy entry is left out too. That entry starts grey because the
        // list has no rows yet.
        if (!about.IsEmpty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            // Just above About, which stays last.
            systemMenu->AppendMenu(MF_STRING | MF_GRAYED, IDM_COPYWINNERS,
                                   platform::LoadString(IDS_COPY_WINNERS));
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Enter starts the draw: the template marks stop as a default button too, and a dialog
    // manager may take either.
    SetDefID(IDOK);

    m_spinCount.SetBuddy(&m_editCount);
    // Same limits as the check in DoDataExchange, which is still needed for numbers typed into the
    // box.
    m_spinCount.SetRange(1, 10);

    // The size is in tenths of a point, so 600 is 60 points. The font is a member because the
    // control uses it without owning it.
    m_fontReadout.CreatePointFont(600, platform::LoadString(IDS_READOUT_FACE));
    m_editReadout.SetFont(&m_fontReadout, TRUE);
    m_editReadout.ModifyStyle(0, ES_CENTER | ES_READONLY);

    InitWinnerColumns();
    DescribeForAssistiveTechnology();
    // A cancelled or failed load only posts the quit message, so the lines below still run.
    LoadRoster();
    m_bmpBackground.LoadBitmap(IDB_BACKGROUND);
    return TRUE;
}

void CLumivoDlg::InitWinnerColumns() {
    struct Column {
        UINT heading;
        int width;
    };
    static constexpr Column kColumns[] = {{IDS_COLUMN_NO, 150},
                                          {IDS_COLUMN_NAME, 150},
                                          {IDS_COLUMN_CHN_NAME, 150},
                                          {IDS_COLUMN_TEL, 100},
                                          {IDS_COLUMN_CLUB, 150}};
    // Positions run from 0 to 4 in table order, and a row's cells must use the same numbers.
    int column = 0;
    for (const Column& c : kColumns) {
        m_listWinners.InsertColumn(column, platform::LoadString(c.heading), LVCFMT_LEFT, c.width,
                                   0);
        ++column;
    }
    // A zero mask applies the whole value, turning off any extended style not named here.
    m_listWinners.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                              LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
}

void CLumivoDlg::DescribeForAssistiveTechnology() {
    m_listWinners.SetAccessibleName(platform::LoadString(IDS_WINNERS_NAME));
    // The buttons show Chinese; their purpose is also said in words any voice can speak.
    struct Described {
        int id;
        UINT description;
    };
    static constexpr Described kButtons[] = {{IDOK, IDS_START_DESCRIPTION},
                                             {IDC_STOP, IDS_STOP_DESCRIPTION},
                                             {IDCANCEL, IDS_CLOSE_DESCRIPTION}};
    for (const Described& b : kButtons)
        if (CWnd* button = GetDlgItem(b.id))
            button->SetAccessibleDescription(platform::LoadString(b.description));
    // The spin shows a new name every tick, far more than anyone can listen to: a screen
    // reader hears the draw from the announcements instead.
    m_editReadout.SetTextChangesAnnounced(false);
}

void CLumivoDlg::LoadRoster() {
    CFileDialog dialog(TRUE, platform::LoadString(IDS_ROSTER_EXTENSION), CString(), 0,
                       platform::LoadString(IDS_ROSTER_FILTER));
    if (dialog.DoModal() != IDOK) {
        PostQuitMessage(0);
        return;
    }
    const CString path = dialog.GetPathName();
    m_strRosterPath = path;
    // The file is closed by now, whichever way the reading ended.
    switch (roster::LoadFile(path, m_roster)) {
        case roster::Loaded::Whole:
            // Taken now, while the pool is whole, because winners are later removed from it.
            m_nRosterSize = m_roster.GetSize();
            return;
        case roster::Loaded::NotOpened:
            AfxMessageBox(platform::LoadString(IDS_FAILED_TO_OPEN) + path.View(), MB_OK);
            break;
        case roster::Loaded::Incomplete:
            AfxMessageBox(FormatMessageText(platform::LoadString(IDS_READ_INCOMPLETE), path.View()),
                          MB_OK);
            break;
    }
    // Both failures arrive here after their message; a whole roster has already returned.
    PostQuitMessage(0);
}
