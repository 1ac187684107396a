// Copying the winners list out: Ctrl+C in the list or the window menu's entry. The copy
// goes to the clipboard only; nothing is written anywhere.
#include <vector>

#include "draw/draw.h"
#include "platform/core/crt.h"
#include "platform/core/string_table.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/menu.h"
#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

namespace {
// The list's headings, as InitWinnerColumns gives them.
draw::WinnerCells Headings() {
    // The order is that of the list's columns, 0 to 4, which is also the order CopyWinners fills
    // each row in. A heading moved here would stand over another column's texts.
    return {platform::LoadString(IDS_COLUMN_NO), platform::LoadString(IDS_COLUMN_NAME),
            platform::LoadString(IDS_COLUMN_CHN_NAME), platform::LoadString(IDS_COLUMN_TEL),
            platform::LoadString(IDS_COLUMN_CLUB)};
}
}  // namespace

void CLumivoDlg::OnLvnKeydownWinners(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
    // GetKeyState is negative while a key is down. Alt has to be up because many keyboard layouts
    // report AltGr as Ctrl+Alt, and AltGr+C types a character there.
    if (key->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
        CopyWinners();
}

// The texts are read back from the list control, not from m_roster: HoldWinner removes each winner
// from the roster as soon as its row is added. With no rows it returns early, so the clipboard
// keeps what it held.
void CLumivoDlg::CopyWinners() {
    const int count = m_listWinners.GetItemCount();
    if (count <= 0)
        return;
    std::vector<draw::WinnerCells> rows(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < static_cast<int>(draw::WinnerCells().size()); ++column)
            rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                m_listWinners.GetItemText(row, column);
    // The announcement is made only after the clipboard took the text; a failed copy ends here
    // without a word.
    if (!platform::CopyTextToClipboard(*this, draw::WinnersTable(Headings(), rows)))
        return;
    Announce(count == 1
                 ? platform::LoadString(IDS_ANNOUNCE_COPIED_ONE)
                 : FormatMessageText(platform::LoadString(IDS_ANNOUNCE_COPIED),
                                     crt::FormatUnsigned(static_cast<unsigned>(count)).View()));
}

// Has to run after each change to the number of rows, as AddWinnerRow and OnBnClickedStart do, or
// the entry's state goes stale. FALSE asks for the window's own menu; TRUE would reset it and lose
// added entries.
void CLumivoDlg::UpdateCopyCommand() {
    if (CMenu* systemMenu = GetSystemMenu(FALSE))
        systemMenu->EnableMenuItem(
            IDM_COPYWINNERS,
            MF_BYCOMMAND | (m_listWinners.GetItemCount() > 0 ? MF_ENABLED : MF_GRAYED));
}
