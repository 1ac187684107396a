// The window menu and the copy as a screen reader hears them: a menu opened from the
// keyboard names its first item at once; one opened with the mouse waits for a move. A copy
// of the winners is said in words; an empty list copies and says nothing.
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "platform/ui/menu.h"
#include "qt_harness.h"
#include "recorder.h"

using namespace testing_ui;

namespace {
std::vector<std::string> FocusTold() {
    std::vector<std::string> told;
    for (const a11y::SeenEvent& e : a11y::Recorded())
        if (e.type == QAccessible::Focus)
            told.push_back(e.name.toStdString());
    return told;
}

// While the window menu is open: what the reader was told once the menu had settled, the
// current item, then Esc.
struct OpenMenu {
    std::vector<std::string> focusTold;
    std::string current;
    std::vector<std::pair<std::string, bool>> items;  // text, enabled
    bool seen = false;
};

OpenMenu WatchWindowMenu(const std::function<void()>& open) {
    OpenMenu result;
    QTimer timer;
    QPointer<QMenu> menu;
    int settled = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr || popup->objectName() != QStringLiteral("platform.windowmenu"))
            return;
        if (popup != menu) {
            menu = popup;
            settled = 0;
            return;
        }
        // A few turns of the loop, for whatever the menu does once it is on screen.
        if (++settled < 5)
            return;
        result.seen = true;
        result.focusTold = FocusTold();
        if (QAction* active = popup->activeAction())
            result.current = active->text().toStdString();
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                result.items.emplace_back(action->text().toStdString(), action->isEnabled());
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    timer.start(0);
    a11y::Recorded().clear();
    open();
    return result;
}
}  // namespace

class WindowMenuA11yTest : public QtDialogTest {};

TEST_F(WindowMenuA11yTest, OpenedFromTheKeyboardItsFirstItemIsCurrentAndTold) {
    struct Case {
        const char* name;
        CWnd* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Alt+Space on the readout", &readout, Qt::Key_Space, Qt::AltModifier},
        {"Shift+F10 on start", &start, Qt::Key_F10, Qt::ShiftModifier},
        {"the Menu key on the list", &winners, Qt::Key_Menu, Qt::NoModifier},
    };
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,Ann\n2,Bo\n"), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.control->SetFocus();
            const OpenMenu menu = WatchWindowMenu([&] {
                QTest::keyClick(platform::testing::WidgetOf(c.control->m_hWnd), c.key, c.modifiers);
            });
            ASSERT_TRUE(menu.seen);
            EXPECT_EQ(menu.current, "&Move");
            ASSERT_FALSE(menu.focusTold.empty());
            EXPECT_EQ(menu.focusTold.back(), "Move") << "the reader names it";
        }

        // A right-click on the background: nothing is current until the pointer or a key
        // moves there.
        QWidget* window = platform::testing::WidgetOf(dlg.m_hWnd);
        const OpenMenu byMouse = WatchWindowMenu([&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                                    window->mapToGlobal(QPoint(3, 3)));
            QCoreApplication::sendEvent(window, &event);
        });
        ASSERT_TRUE(byMouse.seen);
        EXPECT_EQ(byMouse.current, "");
        EXPECT_TRUE(byMouse.focusTold.empty());
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(WindowMenuA11yTest, CopyEntryIsGreyedUntilThereAreWinnersAndACopyIsSaid) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n4,Di\n"), [&] {
        const auto openByKeys = [&] {
            return WatchWindowMenu([&] {
                QTest::keyClick(platform::testing::WidgetOf(start.m_hWnd), Qt::Key_Space,
                                Qt::AltModifier);
            });
        };
        const std::vector<std::pair<std::string, bool>> empty = {{"&Move", true},
                                                                 {"&Close", true},
                                                                 {"Copy &winners", false},
                                                                 {"&About Lumivo...", true}};
        EXPECT_EQ(openByKeys().items, empty);

        a11y::Recorded().clear();
        dlg.SendMessage(WM_SYSCOMMAND, IDM_COPYWINNERS, 0);
        winners.SetFocus();
        QTest::keyClick(platform::testing::WidgetOf(winners.m_hWnd), Qt::Key_C,
                        Qt::ControlModifier);
        EXPECT_TRUE(a11y::Announcements().empty()) << "an empty list says nothing";

        for (const auto& [n, said] :
             {std::pair{1, "Winners copied: 1 row."}, std::pair{3, "Winners copied: 3 rows."}}) {
            DrawWinners(n);
            auto enabled = empty;
            enabled[2].second = true;
            EXPECT_EQ(openByKeys().items, enabled) << n << " winners";
            a11y::Recorded().clear();
            winners.SetFocus();
            QTest::keyClick(platform::testing::WidgetOf(winners.m_hWnd), Qt::Key_C,
                            Qt::ControlModifier);
            EXPECT_EQ(a11y::Announcements(), std::vector<std::string>{said});
        }
    });
    EXPECT_TRUE(m_bodyRan);
}
