// The keyboard on the main window: the default button's look following what Enter would
// press.
#include "harness.h"

using namespace testing_ui;

class KeyboardTest : public DialogTest {
  protected:
    std::string Roster() const { return dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n4,Di\n"); }
    // Which of start, stop and close look like the default button.
    std::string DefaultLook() {
        std::string look;
        for (CButton* b : {&start, &stop, &close})
            look += platform::testing::LooksDefault(*b) ? "D" : "-";
        return look;
    }
};

TEST_F(KeyboardTest, TheButtonEnterWouldPressLooksDefault) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        EXPECT_EQ(DefaultLook(), "D--") << "focus on the readout: Enter starts";
        close.SetFocus();
        EXPECT_EQ(DefaultLook(), "--D") << "a focused push button takes Enter";
        readout.SetFocus();
        EXPECT_EQ(DefaultLook(), "D--") << "after the button loses the focus";

        // Another window takes the focus and gives it back, as a message box does.
        start.SetFocus();
        ASSERT_TRUE(platform::testing::ActivateAnotherWindowAndBack(dlg));
        EXPECT_TRUE(start.HasFocus());
        EXPECT_EQ(DefaultLook(), "D--");

        // Enter on the focused start: start is disabled, and the focus goes to stop, so
        // that the next Enter stops the spin instead of closing Lumivo.
        platform::testing::PressKey(platform::testing::Key::Return);
        ASSERT_TRUE(dlg.IsDrawing());
        EXPECT_TRUE(stop.HasFocus());
        EXPECT_EQ(DefaultLook(), "-D-");
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::PressKey(platform::testing::Key::Return);
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_FALSE(platform::testing::EndRequested(dlg));
        EXPECT_EQ(winners.GetItemCount(), 1);
        EXPECT_FALSE(dlg.IsDrawing());
        EXPECT_TRUE(start.HasFocus()) << "the next Enter starts again";
        EXPECT_EQ(DefaultLook(), "D--");

        // A draw started from the readout: stop is what Enter presses meanwhile.
        readout.SetFocus();
        platform::testing::PressKey(platform::testing::Key::Return);
        ASSERT_TRUE(dlg.IsDrawing());
        EXPECT_TRUE(readout.HasFocus());
        EXPECT_EQ(DefaultLook(), "-D-");
    });
    EXPECT_TRUE(m_bodyRan);
}
