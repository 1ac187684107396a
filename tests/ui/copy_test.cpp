// Copying the winners list out: Ctrl+C in the list and the window menu's entry put the
// whole list on the clipboard as a table; nothing else copies it, and an empty list copies
// nothing.
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/ui/menu.h"

using namespace testing_ui;
using platform::testing::Key;

namespace {
// The first line of each expected copy. It names five columns, so a winner's line has four tabs
// even when its cells are empty, as in "8\t\t\t\t".
constexpr char kHeader[] = "No\tName\tChn Name\tTel\tClub";

// The lines as another program pastes them from this platform's clipboard.
std::string AsPasted(const std::vector<std::string>& lines) {
#ifdef _WIN32
    const std::string end = "\r\n";
#else
    const std::string end = "\n";
#endif
    // The last line gets an ending too, so a header and one winner make two endings; a copy
    // without the final line break would not compare equal.
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

std::string Clipboard() {
    return platform::testing::ClipboardText().ToUtf8();
}

// Equal texts; a difference shows where, not a 16 MiB text.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // If one text is a prefix of the other, the loop ends at the shorter length: "ab" against
    // "abc" gives 2, and the two lengths in the message explain the rest.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Up to 40 characters before the difference are shown: a difference at 100 prints 60 to 139.
    // The test against 40 keeps the unsigned subtraction from wrapping, and since from never
    // exceeds at, both substr calls start within their text.
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << "lengths " << actual.size() << " and " << expected.size() << ", first difference at "
           << at << ": " << ::testing::PrintToString(actual.substr(from, 80)) << " instead of "
           << ::testing::PrintToString(expected.substr(from, 80));
}

// Put on the clipboard before actions that must not copy. Finding it unchanged afterwards rules
// out both a copy and a mere clearing.
constexpr char16_t kUntouched[] = u"what another program copied";
}  // namespace

class CopyTest : public DialogTest {
  protected:
    void PressCtrlC(CWnd& control) {
        control.SetFocus();
        // A failed ASSERT returns from this helper only; the caller then goes on without the key
        // having been pressed.
        ASSERT_TRUE(control.HasFocus());
        platform::testing::PressKey(Key::C, platform::testing::Control);
    }
    // The copy entry's state as the layer keeps it and, where there is one, as the system's
    // own menu has it.
    static bool CopyEntryGreyed(CLumivoDlg& dlg) {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        for (const CMenu::Item& item : menu->GetItems()) {
            if (item.id != IDM_COPYWINNERS)
                continue;
            const bool greyed = (item.flags & MF_GRAYED) != 0;
#ifdef _WIN32
            // MF_BYCOMMAND looks the entry up by its id, so its position in the menu does not
            // matter.
            const UINT state =
                ::GetMenuState(static_cast<HMENU>(menu->m_handle), IDM_COPYWINNERS, MF_BYCOMMAND);
            EXPECT_EQ((state & MF_GRAYED) != 0, greyed) << "the system's menu agrees";
#endif
            return greyed;
        }
        // A function that returns a value cannot use the fatal ASSERT macros, so the failure is
        // recorded here and the false below only fills the return.
        ADD_FAILURE() << "no copy entry";
        return false;
    }
};

TEST_F(CopyTest, CtrlCInTheListCopiesEveryRowAsShown) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        // Each winner's line by its number: the list's order is the draw's.
        std::map<std::string, std::string> lines;
    };
    // Records hold No, Name, Chn Name, Tel, Flag and Club; the copied lines leave Flag out. VIP in
    // a cell's own field empties that cell, and VIP in Flag empties Club: record 4 keeps its name
    // and telephone but ends in a bare tab.
    std::vector<Case> cases = {
        {"one row",
         {"7,Amelia Hart,,555-0101,,Chess Club"},
         {{"7", "7\tAmelia Hart\t\t555-0101\tChess Club"}}},
        {"VIP cells stay empty, the number shows",
         {"3,VIP,VIP,VIP,VIP,Rowing Club", "4,Rafael Costa,,555-0103,VIP,Rowing Club"},
         {{"3", "3\t\t\t\t"}, {"4", "4\tRafael Costa\t\t555-0103\t"}}},
        {"Chinese names and a short record",
         {"2,,王芳,555-0102,,书法社", "8"},
         {{"2", "2\t\t王芳\t555-0102\t书法社"}, {"8", "8\t\t\t\t"}}},
        {"a TAB or CR inside a cell becomes a space",
         {"5,Ann\tLee,,555\r0105,,Club\tA"},
         {{"5", "5\tAnn Lee\t\t555 0105\tClub A"}}},
        {"a 16 MiB name is copied whole",
         {"9," + std::string(16u << 20, 'n') + ",,1,,C"},
         {{"9", "9\t" + std::string(16u << 20, 'n') + "\t\t1\tC"}}},
    };
    Case ten{"ten rows", {}, {}};
    for (int i = 0; i < 10; ++i) {
        const std::string no = std::to_string(100 + i);
        ten.records.push_back(no + ",Name " + no + ",名" + no + ",555-" + no + ",,Club " + no);
        ten.lines[no] = no + "\tName " + no + "\t名" + no + "\t555-" + no + "\tClub " + no;
    }
    cases.push_back(ten);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string roster = "No,Name,Chn Name,Tel,Flag,Club\n";
        for (const std::string& record : c.records)
            roster += record + "\n";
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", roster), [&] {
            // As many winners as records are drawn, so each record must turn up in the list
            // whatever the random order.
            DrawWinners(static_cast<int>(c.records.size()));
            ASSERT_EQ(winners.GetItemCount(), static_cast<int>(c.records.size()));
            std::vector<std::string> expected = {kHeader};
            // The expected text follows the order of the list itself, finding each line by the
            // number in column 0. A number that no record has makes at() throw instead of
            // comparing with an empty line.
            for (int row = 0; row < winners.GetItemCount(); ++row)
                expected.push_back(c.lines.at(Cell(row, 0)));
            PressCtrlC(winners);
            EXPECT_TRUE(SameText(Clipboard(), AsPasted(expected)));
        });
        // The expectations sit in the body handed to Run, so a body that never ran would check
        // nothing and pass.
        EXPECT_TRUE(m_bodyRan);
    }
}

TEST_F(CopyTest, TheMenuEntryIsGreyedWhileTheListIsEmptyAndCopiesLikeCtrlC) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n"), [&] {
        platform::testing::SetClipboardText(CString(kUntouched));
        EXPECT_TRUE(CopyEntryGreyed(dlg)) << "before any draw";
        // Sent straight to the dialog, the command arrives although the entry is greyed, so the
        // handler itself has to leave the clipboard alone when there are no rows.
        dlg.SendMessage(WM_SYSCOMMAND, IDM_COPYWINNERS, 0);
        PressCtrlC(winners);
        EXPECT_EQ(platform::testing::ClipboardText(), kUntouched) << "an empty list copies nothing";

        DrawWinners(1);
        EXPECT_FALSE(CopyEntryGreyed(dlg)) << "one winner";
        dlg.SendMessage(WM_SYSCOMMAND, IDM_COPYWINNERS, 0);
        // The record has only a number and a name; the three closing tabs stand for the empty Chn
        // Name, Tel and Club cells.
        EXPECT_EQ(Clipboard(), AsPasted({kHeader, Cell(0, 0) + "\t" + Cell(0, 1) + "\t\t\t"}));

        // Two of the three records are still in the pool. Asking for both keeps the draw running
        // after its first winner, which the last checks need.
        count.SetWindowText(CString(u"2"));
        platform::testing::Click(start);
        EXPECT_EQ(winners.GetItemCount(), 0);
        EXPECT_TRUE(CopyEntryGreyed(dlg)) << "a new draw emptied the list";
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_FALSE(CopyEntryGreyed(dlg)) << "the new draw's first winner, while it goes on";
        EXPECT_TRUE(dlg.IsDrawing());
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(CopyTest, OnlyCtrlCInTheListCopies) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,Ann\n"), [&] {
        DrawWinners(1);
        platform::testing::SetClipboardText(CString(kUntouched));
        for (CWnd* elsewhere : {static_cast<CWnd*>(&start), static_cast<CWnd*>(&close)}) {
            SCOPED_TRACE(elsewhere->GetDlgCtrlID());
            PressCtrlC(*elsewhere);
            EXPECT_EQ(platform::testing::ClipboardText(), kUntouched);
        }
        winners.SetFocus();
        platform::testing::PressKey(Key::C);
        EXPECT_EQ(platform::testing::ClipboardText(), kUntouched) << "C without Ctrl";
        // Windows reports AltGr as Ctrl+Alt, so this combination can come from ordinary typing.
        platform::testing::PressKey(Key::C, platform::testing::Control | platform::testing::Alt);
        EXPECT_EQ(platform::testing::ClipboardText(), kUntouched) << "Ctrl+Alt+C";
        EXPECT_FALSE(platform::testing::EndRequested(dlg));

        // The same list does copy once focus and keys are right, so the checks above did not pass
        // merely because there was nothing to copy.
        PressCtrlC(winners);
        EXPECT_EQ(Clipboard(), AsPasted({kHeader, "1\tAnn\t\t\t"}));
    });
    EXPECT_TRUE(m_bodyRan);
}
