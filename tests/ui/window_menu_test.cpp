// The window menu, which the layer draws itself on this desktop: its keys open it from
// every control and do nothing else.
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "platform/testing/toolkit_qt.h"
#include "qt_harness.h"

using namespace testing_ui;

namespace {
// Counts the window menus that open, and closes each with Esc as a user would.
class WindowMenuWatcher {
  public:
    WindowMenuWatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The timer can fire again while the same menu is still the active popup, so a menu
            // already handled is skipped and counts once. m_last turns null when its menu is
            // deleted, so a later menu at the same address still counts as new.
            if (menu == nullptr || menu == m_last)
                return;
            m_last = menu;
            // Only the named menu counts, but any other popup menu gets Esc too. So a field's own
            // menu leaves opened at 0 and does not stay up.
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

}  // namespace

class WindowMenuTest : public DialogTest {
  protected:
    std::string Roster() const { return dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n4,Di\n"); }
};

TEST_F(WindowMenuTest, WindowMenuKeysOpenItFromEveryControlAndDoNothingElse) {
    struct Case {
        const char* name;
        CWnd* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // The table is built before the dialog runs, so it holds the addresses of the wrappers; their
    // window handles are read only inside the body.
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
            // A fresh watcher for each case starts again from 0, and its timer stops when the case
            // ends.
            WindowMenuWatcher watcher;
            c.control->SetFocus();
            ASSERT_TRUE(c.control->HasFocus());
            // The count is read straight after this call, so a menu has to open and be seen by the
            // watcher's timer before keyClick returns.
            QTest::keyClick(platform::testing::WidgetOf(c.control->m_hWnd), c.key, c.modifiers);
            EXPECT_EQ(watcher.opened, c.opens ? 1 : 0);
            EXPECT_EQ(count.GetWindowText(), u"1") << "nothing typed into the count field";
            // Space also presses a focused button, so an Alt+Space passed on to start would show
            // up here as a running draw.
            EXPECT_FALSE(dlg.IsDrawing()) << "start was not pressed";
            EXPECT_FALSE(platform::testing::EndRequested(dlg))
                << "close was not pressed, nor Esc let through";
        }
    });
    // Without this, a body that never ran would check nothing and the test would still pass.
    EXPECT_TRUE(m_bodyRan);
}
