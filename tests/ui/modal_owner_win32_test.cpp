// The system's own message box, asked for in the About box, gives the main window no input
// back when it closes: the About box still runs over it.
#include <cwchar>

#include "app/lumivo_app.h"
#include "harness.h"

using namespace testing_ui;
using platform::testing::Key;
using platform::testing::PressKey;

namespace {
// Presses OK in every message box the thread opens, as soon as the dialog manager made it,
// and counts them. The program's boxes are captioned with its name.
class BoxCloser {
  public:
    BoxCloser() {
        s_seen = 0;
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~BoxCloser() { ::UnhookWindowsHookEx(m_hook); }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;
    int Seen() const { return s_seen; }

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        wchar_t caption[16]{};
        if (code == HC_ACTION && call->message == WM_INITDIALOG &&
            ::GetWindowTextW(call->hwnd, caption, 16) > 0 && std::wcscmp(caption, L"Lumivo") == 0) {
            ++s_seen;
            ::PostMessageW(call->hwnd, WM_COMMAND, IDOK, 0);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int s_seen = 0;
    HHOOK m_hook = nullptr;
};
}  // namespace

class SystemBoxOwnerTest : public DialogTest {};

TEST_F(SystemBoxOwnerTest, HelpBoxClosedInTheAboutBoxLeavesTheMainWindowDisabled) {
    // The program's application object routes the help command.
    CLumivoApp lumivo;
    lumivo.m_pszAppName = CString(u"Lumivo");
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        UseSystemPrompts();
        bool inAbout = false;
        int boxes = 0;
        BOOL enabledAfterBox = TRUE;
        platform::testing::InsideModalLoop about([&] {
            inAbout = true;
            BoxCloser closer;
            PressKey(Key::F1);
            boxes = closer.Seen();
            enabledAfterBox = dlg.IsWindowEnabled();
            // Ended by its own Cancel, wherever the activation went.
            ::SendMessageW(::FindWindowW(nullptr, L"About Lumivo"), WM_COMMAND, IDCANCEL, 0);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        ASSERT_TRUE(inAbout);
        EXPECT_EQ(boxes, 1) << "F1 showed the help failure";
        EXPECT_FALSE(enabledAfterBox) << "the main window waits for the About box";
        EXPECT_TRUE(dlg.IsWindowEnabled()) << "until the About box has closed";
    });
}
