// Message boxes asked for while a modal dialog runs over the main window belong to that
// dialog, so that closing them gives no input back to the window beneath.
#include "harness.h"

using namespace testing_ui;

class ModalOwnerTest : public DialogTest {
  protected:
    // Ends the dialog whose window owns the box at index, and gives that window's caption.
    CString EndBoxOwner(std::size_t index) {
        CWnd owner;
        owner.Attach(prompts.boxes.at(index).owner);
        const CString caption = owner.GetWindowText();
        owner.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        owner.Detach();
        return caption;
    }
};

TEST_F(ModalOwnerTest, ABoxAskedForInTheAboutBoxIsOwnedByTheAboutBox) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        CString ownerCaption;
        platform::testing::InsideModalLoop inAbout([&] {
            AfxMessageBox(CString(u"x"));
            // The owner is the About box: its Cancel closes it.
            ownerCaption = EndBoxOwner(0);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_EQ(ownerCaption, u"About Lumivo");
        // With no dialog over it, the main window owns the box.
        AfxMessageBox(CString(u"y"));
        ASSERT_EQ(prompts.boxes.size(), 2u);
        EXPECT_EQ(prompts.boxes[1].owner, dlg.m_hWnd);
    });
}
