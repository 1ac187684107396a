// Whatever a handler throws stops at the window procedure, is reported, and the dialog goes
// on: nothing unwinds through the system's frames.
#include <functional>
#include <stdexcept>

#include "harness.h"
#include "platform/ui/dialog.h"

using namespace testing_ui;

namespace {
// The About box's template, with a handler of its own for WM_APP.
class ThrowingDialog : public CDialog {
  public:
    explicit ThrowingDialog(std::function<void()> onApp)
        : CDialog(IDD_ABOUTBOX), m_onApp(std::move(onApp)) {
        ui::RegisterResources();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) {
            m_onApp();
            return 1;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

  private:
    std::function<void()> m_onApp;
};
}  // namespace

class EscapedExceptionTest : public DialogTest {};

TEST_F(EscapedExceptionTest, AnyThrownValueIsReportedAndTheDialogGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* report;
        UINT icon;
    };
    const Case cases[] = {
        {"a standard exception", [] { throw std::runtime_error("x"); },
         "Encountered an improper argument.", MB_ICONSTOP},
        {"a plain int", [] { throw 7; }, "Encountered an improper argument.", MB_ICONSTOP},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory.", MB_ICONEXCLAMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.boxes.clear();
        ThrowingDialog dlg(c.thrower);
        bool wentOn = false;
        platform::testing::InsideModalLoop inside([&] {
            // Through the system's dispatch, as a message from the queue.
            dlg.PostMessage(WM_APP);
            platform::testing::ProcessEvents();
            wentOn = true;
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(wentOn);
        ASSERT_EQ(prompts.BoxTexts(), std::vector<std::string>{c.report});
        EXPECT_EQ(prompts.boxes[0].type & MB_ICONMASK, c.icon);
    }
}
