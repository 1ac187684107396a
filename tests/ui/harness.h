#pragma once
// What the window tests share: scripted prompts, the manual clock, roster files, and a way
// to act inside a dialog's modal run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/testing/driver.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/modal.h"
#include "platform/testing/scripted_prompts.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

namespace testing_ui {

// What the program says, and then closes, when a roster cannot be read to its end.
inline std::string IncompleteReadMessage(const std::string& path) {
    return "The file " + path +
           " could not be read completely. Lumivo does not draw from part of a roster and will "
           "now close.";
}

using platform::testing::ScriptedPrompts;

// A folder of files for one test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("lumivo-ui-" + std::to_string(std::random_device()()) + "-" +
                  std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const auto file = m_path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Root() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// The application object the platform expects, named as the executable names it.
class TestApp : public CWinApp {
  public:
    TestApp() { m_pszAppName = CString(u"Lumivo"); }
};

class DialogTest : public ::testing::Test {
  protected:
    DialogTest() : m_clockScope(clock), m_promptsScope(std::in_place, prompts) {
        platform::testing::ClearQuitRequest();
    }
    ~DialogTest() override { platform::testing::ClearQuitRequest(); }

    // Runs the dialog modally with the roster given; body runs inside the modal loop, then
    // the dialog is closed unless body ended it. Returns DoModal's result.
    INT_PTR Run(CLumivoDlg& dlg, const std::optional<std::string>& rosterPath,
                const std::function<void()>& body) {
        prompts.files.push_back(rosterPath);
        CWinApp* current = AfxGetApp();
        current->m_pMainWnd = &dlg;
        bool ran = false;
        // Owned here, so a run that never reaches its loop leaves nothing behind.
        platform::testing::InsideModalLoop kick([&] {
            ran = true;
            m_dlg = &dlg;
            EXPECT_TRUE(platform::testing::WaitForActive(dlg));
            Bind(dlg);
            body();
            if (!platform::testing::EndRequested(dlg))
                dlg.EndDialog(IDCANCEL);
        });
        const INT_PTR result = dlg.DoModal();
        current->m_pMainWnd = nullptr;
        m_bodyRan = ran;
        return result;
    }

    void Bind(CLumivoDlg& dlg) {
        readout.Attach(dlg.GetDlgItem(IDC_READOUT)->m_hWnd);
        winners.Attach(dlg.GetDlgItem(IDC_WINNERS)->m_hWnd);
        count.Attach(dlg.GetDlgItem(IDC_COUNT)->m_hWnd);
        spin.Attach(dlg.GetDlgItem(IDC_COUNT_SPIN)->m_hWnd);
        start.Attach(dlg.GetDlgItem(IDOK)->m_hWnd);
        stop.Attach(dlg.GetDlgItem(IDC_STOP)->m_hWnd);
        close.Attach(dlg.GetDlgItem(IDCANCEL)->m_hWnd);
    }

    std::string Readout() const { return readout.GetWindowText().ToUtf8(); }
    // From here on the toolkit's own message boxes and file dialog answer.
    void UseSystemPrompts() { m_promptsScope.reset(); }

    // A draw of n winners from the start button: for each, one tick of spin, a stop and the
    // finalising tick.
    void DrawWinners(int n) {
        count.SetWindowText(CString::FromUtf8(std::to_string(n)));
        platform::testing::Click(start);
        for (int i = 0; i < n; ++i) {
            clock.Advance(CLumivoDlg::kTickMs);
            platform::testing::Click(stop);
            clock.Advance(CLumivoDlg::kTickMs);
        }
    }

    // A roster of one data line, what the readout shows for its record, the winner's cells.
    struct OneRecordCase {
        const char* name;
        std::string line;
        std::string readout;
        std::vector<std::string> cells;
    };
    // For each case, loads the line, draws its record and checks what the readout shows
    // while spinning and for the winner, and the winner's five cells.
    void ExpectOneRecordDraws(const std::vector<OneRecordCase>& cases) {
        for (const OneRecordCase& c : cases) {
            SCOPED_TRACE(c.name);
            CLumivoDlg dlg;
            Run(dlg, dir.Write("one.csv", "No,Name,Chn Name,Tel,Flag,Club\n" + c.line + "\n"), [&] {
                platform::testing::Click(start);
                clock.Advance(CLumivoDlg::kTickMs);
                EXPECT_EQ(Readout(), c.readout) << "while spinning";
                platform::testing::Click(stop);
                clock.Advance(CLumivoDlg::kTickMs);
                EXPECT_EQ(Readout(), c.readout) << "the winner";
                ASSERT_EQ(winners.GetItemCount(), 1);
                for (int column = 0; column < 5; ++column)
                    EXPECT_EQ(Cell(0, column), c.cells[static_cast<std::size_t>(column)])
                        << "column " << column;
                EXPECT_EQ(dlg.Pool().GetSize(), 0);
            });
        }
    }
    std::string Cell(int row, int column) const {
        return winners.GetItemText(row, column).ToUtf8();
    }

    TestApp app;
    platform::ManualClock clock;
    ScriptedPrompts prompts;
    TempDir dir;
    CEdit readout;
    CListCtrl winners;
    CEdit count;
    CSpinButtonCtrl spin;
    CButton start;
    CButton stop;
    CButton close;
    bool m_bodyRan = false;
    CLumivoDlg* m_dlg = nullptr;

  private:
    platform::ScopedClock m_clockScope;
    std::optional<platform::ScopedPrompts> m_promptsScope;
};

}  // namespace testing_ui
