// While a data exchange runs (its validation box open included), no control's notification
// reaches the dialog's map: not the count field's change, not a click on start.
#include <algorithm>
#include <vector>

#include "harness.h"

using namespace testing_ui;

namespace {
// The main window, noting every command from a control that reaches its map.
class NotedDlg : public CLumivoDlg {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && lParam != 0)
            commands.push_back(wParam);
        return CLumivoDlg::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> commands;
};
}  // namespace

class NotifyLockTest : public DialogTest {};

TEST_F(NotifyLockTest, NoControlIsHeardWhileTheValidationBoxIsOpen) {
    NotedDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n2,B\n"), [&] {
        count.SetWindowText(CString(u"11"));
        std::vector<WPARAM> heardInBox;
        bool drawingInBox = false;
        prompts.whileBoxOpen = [&](const MessageBoxRequest&) {
            dlg.commands.clear();
            // The edit tells its dialog of the change, the button of its click, as the system
            // sends them.
            ::SetWindowTextW(count.m_hWnd, L"3");
            ::SendMessageW(start.m_hWnd, BM_CLICK, 0, 0);
            heardInBox = dlg.commands;
            drawingInBox = dlg.IsDrawing();
        };
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        prompts.whileBoxOpen = nullptr;
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(heardInBox, std::vector<WPARAM>{});
        EXPECT_FALSE(drawingInBox) << "the click started no draw";
        // Once the exchange has ended, the same change is heard.
        dlg.commands.clear();
        ::SetWindowTextW(count.m_hWnd, L"4");
        const WPARAM change = MAKEWPARAM(static_cast<unsigned>(IDC_COUNT), EN_CHANGE);
        EXPECT_NE(std::find(dlg.commands.begin(), dlg.commands.end(), change), dlg.commands.end());
    });
}
