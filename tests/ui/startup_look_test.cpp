// The main window as the toolkit shows it first: centred, of fixed size, the readout in the
// large face the program asks for.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>

#include "qt_harness.h"

using namespace testing_ui;

class StartupLook : public QtDialogTest {};

TEST_F(StartupLook, MainWindowAsTheToolkitShowsItFirst) {
    CLumivoDlg dlg;
    const std::string roster = dir.Write("r.csv", "No,Name,Chn Name\n1,Ann,\n2,,李娜\n");
    Run(dlg, roster, [&] {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumivo"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Within the frame's own margins, which the toolkit may count on either side.
        EXPECT_NEAR(window->frameGeometry().center().x(), area.center().x(), 3);
        EXPECT_NEAR(window->frameGeometry().center().y(), area.center().y(), 3);
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";

        // The texts, styles, columns and state are StartupTest.MainWindowAsFirstShown's, on
        // both backends; here what only the toolkit's widgets tell.
        auto* edit = qobject_cast<QLineEdit*>(platform::testing::WidgetOf(readout.m_hWnd));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit, QApplication::focusWidget()) << "focus starts on the readout";
        EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(edit->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(
            edit->font().pixelSize(),
            MulDiv(600, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 720));
    });
}
