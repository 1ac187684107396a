// The keyboard on the main window: the window menu's keys from every control, and the
// default button's look following what Enter would press.
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "harness.h"

using namespace testing_ui;

namespace {
// Counts the window menus that open, and closes each with Esc as a user would.
class WindowMenuWatcher {
  public:
    WindowMenuWatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || menu == m_last)
                return;
            m_last = menu;
            if (menu->objectName() == QStringLiteral("platform.windowmenu"))
                ++opened;
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        m_timer.start(0);
    }
    int opened = 0;

  private:
    QTimer m_timer;
    QPointer<QMenu> m_last;
};

QPushButton* Button(const CWnd& wnd) {
    return qobject_cast<QPushButton*>(platform::WidgetOf(wnd.m_hWnd));
}
}  // namespace

class KeyboardTest : public DialogTest {
  protected:
    std::string Roster() const { return dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n4,Di\n"); }
    // Which of start, stop and close look like the default button.
    std::string DefaultLook() const {
        std::string look;
        for (const CWnd* b : {&start, &stop, &close})
            look += Button(*b)->isDefault() ? "D" : "-";
        return look;
    }
};

TEST_F(KeyboardTest, WindowMenuKeysOpenItFromEveryControlAndDoNothingElse) {
    struct Case {
        const char* name;
        CWnd* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"Alt+Space on the readout", &readout, Qt::Key_Space, Qt::AltModifier, true},
        {"Alt+Space on the list", &winners, Qt::Key_Space, Qt::AltModifier, true},
        {"Alt+Space on the count field", &count, Qt::Key_Space, Qt::AltModifier, true},
        {"Alt+Space on start", &start, Qt::Key_Space, Qt::AltModifier, true},
        {"Alt+Space on stop", &stop, Qt::Key_Space, Qt::AltModifier, true},
        {"Alt+Space on close", &close, Qt::Key_Space, Qt::AltModifier, true},
        {"Shift+F10 on start", &start, Qt::Key_F10, Qt::ShiftModifier, true},
        {"Shift+F10 on the list", &winners, Qt::Key_F10, Qt::ShiftModifier, true},
        {"the Menu key on close", &close, Qt::Key_Menu, Qt::NoModifier, true},
        {"the Menu key on the list", &winners, Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10 on the count field: the edit's own", &count, Qt::Key_F10, Qt::ShiftModifier,
         false},
    };
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            WindowMenuWatcher watcher;
            c.control->SetFocus();
            ASSERT_TRUE(c.control->HasFocus());
            QTest::keyClick(platform::WidgetOf(c.control->m_hWnd), c.key, c.modifiers);
            EXPECT_EQ(watcher.opened, c.opens ? 1 : 0);
            EXPECT_EQ(count.GetWindowText(), u"1") << "nothing typed into the count field";
            EXPECT_FALSE(dlg.IsDrawing()) << "start was not pressed";
            EXPECT_FALSE(dlg.EndRequested()) << "close was not pressed, nor Esc let through";
        }
    });
    EXPECT_TRUE(m_bodyRan);
}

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
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(start.HasFocus());
        EXPECT_EQ(DefaultLook(), "D--");
        other.hide();

        // Enter on the focused start: start is disabled, and the focus goes to stop, so
        // that the next Enter stops the spin instead of closing Lumivo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(dlg.IsDrawing());
        EXPECT_TRUE(stop.HasFocus());
        EXPECT_EQ(DefaultLook(), "-D-");
        clock.Advance(CLumivoDlg::kTickMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_FALSE(dlg.EndRequested());
        EXPECT_EQ(winners.GetItemCount(), 1);
        EXPECT_FALSE(dlg.IsDrawing());
        EXPECT_TRUE(start.HasFocus()) << "the next Enter starts again";
        EXPECT_EQ(DefaultLook(), "D--");

        // A draw started from the readout: stop is what Enter presses meanwhile.
        readout.SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(dlg.IsDrawing());
        EXPECT_TRUE(readout.HasFocus());
        EXPECT_EQ(DefaultLook(), "-D-");
    });
    EXPECT_TRUE(m_bodyRan);
}
