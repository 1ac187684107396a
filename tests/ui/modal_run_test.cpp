// A modal run from start to end on every backend: initialised before it is shown, a run that
// ends before its loop shows nothing, and an ended main window is the main window no more.
#include "harness.h"
#include "platform/ui/dialog.h"

using namespace testing_ui;

namespace {
constexpr UINT kPlainTemplateId = 0x7C11;
constexpr UINT kMissingTemplateId = 0x7C12;
constexpr DialogControlTemplate kPlainControls[] = {
    {u"BUTTON", IDOK, u"OK", 10, 40, 50, 14, 0x50010001, 0},
};
constexpr DialogTemplate kPlainTemplate{
    0, 0, 120, 60, 0x90C800C8, 0, u"Plain", u"MS Shell Dlg", 8, 0, false, 1, kPlainControls};

// Counts its initialisations; ends itself in them when given a result to end with.
class CountingDialog : public CDialog {
  public:
    CountingDialog(UINT templateId, int endWith) : CDialog(templateId), m_endWith(endWith) {}
    BOOL OnInitDialog() override {
        ++initialised;
        if (m_endWith != 0)
            EndDialog(m_endWith);
        return CDialog::OnInitDialog();
    }
    int initialised = 0;

  private:
    int m_endWith;
};
}  // namespace

class ModalRunTest : public DialogTest {};

TEST_F(ModalRunTest, EndsAsTheRunRequiresAndForgetsTheEndedMainWindow) {
    platform::RegisterDialogTemplate(kPlainTemplateId, &kPlainTemplate);
    struct Case {
        const char* name;
        UINT templateId;
        int endWith;     // in OnInitDialog; 0 for none
        bool quitFirst;  // a quit request waits before the run starts
        bool loopRuns;
        INT_PTR result;
        int initialised;
        bool quitAfter;
    };
    const Case cases[] = {
        {"closed inside its loop", kPlainTemplateId, 0, false, true, IDCANCEL, 1, false},
        {"ended while initialising", kPlainTemplateId, IDOK, false, false, IDOK, 1, false},
        {"no such template", kMissingTemplateId, 0, false, false, -1, 0, false},
        {"a quit request already waiting", kPlainTemplateId, 0, true, false, -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::ClearQuitRequest();
        CountingDialog dlg(c.templateId, c.endWith);
        app.m_pMainWnd = &dlg;
        if (c.quitFirst)
            PostQuitMessage(0);
        bool loopRan = false;
        // Closes the dialog from inside its loop, should the loop run.
        platform::testing::InsideModalLoop inLoop([&] {
            loopRan = true;
            dlg.EndDialog(IDCANCEL);
        });
        platform::testing::ShownWindowWatch watch;
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dlg.initialised, c.initialised);
        EXPECT_EQ(loopRan, c.loopRuns);
        EXPECT_EQ(watch.Seen(), c.loopRuns) << "shown only when its loop runs";
        EXPECT_EQ(platform::testing::QuitRequested(), c.quitAfter) << "a quit request is passed on";
        EXPECT_EQ(app.m_pMainWnd, nullptr) << "the ended dialog is the main window no more";
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        app.m_pMainWnd = nullptr;
        platform::testing::ProcessEvents();
    }
}
