// How an error that escapes a command handler reaches the user: the dispatch shows the
// error's own text with the icon its kind asks for, shows nothing for the error that
// only ends a data exchange, and the dialog goes on; and the toolkit's box shows the icon
// it is asked for.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/exceptions.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgmap.h"

using namespace testing_ui;

namespace {

constexpr UINT kThrowCommand = 0x7E01;

// The About box's template, whose one extra command runs what the test gives it.
class CommandDialog : public CDialog {
  public:
    explicit CommandDialog(std::function<void()> onCommand)
        : CDialog(IDD_ABOUTBOX), m_onCommand(std::move(onCommand)) {
        ui::RegisterResources();
    }

  private:
    void OnThrowCommand() { m_onCommand(); }
    std::function<void()> m_onCommand;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandDialog, CDialog)
ON_COMMAND(kThrowCommand, &CommandDialog::OnThrowCommand)
END_MESSAGE_MAP()

}  // namespace

class ReportedErrorTest : public DialogTest {};

TEST_F(ReportedErrorTest, AnErrorFromAHandlerIsShownByItsKindAndTheDialogGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        std::vector<std::string> shown;  // the boxes' texts
        UINT icon;
    };
    const Case cases[] = {
        {"an improper argument",
         [] { throw CInvalidArgException(); },
         {"Encountered an improper argument."},
         MB_ICONSTOP},
        {"the layer's out of memory",
         [] { throw CMemoryException(); },
         {"Out of memory."},
         MB_ICONEXCLAMATION},
        {"the library's out of memory",
         [] { throw std::bad_alloc(); },
         {"Out of memory."},
         MB_ICONEXCLAMATION},
        {"the end of a data exchange", [] { throw CUserException(); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.boxes.clear();
        CommandDialog dlg(c.thrower);
        bool wentOn = false;
        platform::testing::InsideModalLoop inside([&] {
            dlg.PostMessage(WM_COMMAND, kThrowCommand);
            platform::testing::ProcessEvents();
            wentOn = true;
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(wentOn);
        ASSERT_EQ(prompts.BoxTexts(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(prompts.boxes[0].type & MB_ICONMASK, c.icon);
        }
    }
}

// With no scripted prompts: the toolkit's own box, closed as soon as it shows.
TEST(ReliabilityToolkitBox, ShowsTheIconItIsAskedFor) {
    TestApp app;
    struct Case {
        const char* name;
        UINT type;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"stop", MB_ICONSTOP, QMessageBox::Critical},
        {"question", MB_OK | MB_ICONQUESTION, QMessageBox::Question},
        {"exclamation", MB_ICONEXCLAMATION, QMessageBox::Warning},
        {"information", MB_ICONINFORMATION, QMessageBox::Information},
        {"none asked for, on an OK box", MB_OK, QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        bool seen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = true;
                shown = box->icon();
                box->done(QMessageBox::Ok);
            }
        });
        watch.start(0);
        EXPECT_EQ(AfxMessageBox(CString(u"Text"), c.type), IDOK);
        watch.stop();
        ASSERT_TRUE(seen) << "the toolkit's message box never showed";
        EXPECT_EQ(shown, c.icon);
    }
}
