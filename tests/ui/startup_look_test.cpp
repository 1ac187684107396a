// The main window as the toolkit shows it first: centred, of fixed size, the readout in the
// large face the program asks for.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>

#include "qt_harness.h"

using namespace testing_ui;

class StartupLook : public QtDialogTest {};

TEST_F(StartupLook, MainWindowAsFirstShown) {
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

        EXPECT_EQ(Readout(), "");
        EXPECT_TRUE(readout.GetReadOnly());
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(readout.HasFocus()) << "focus starts on the readout";
        EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(edit->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(
            edit->font().pixelSize(),
            MulDiv(600, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 720));
        EXPECT_EQ(readout.GetStyle() & (ES_CENTER | ES_READONLY), ES_CENTER | ES_READONLY);

        EXPECT_EQ(count.GetWindowText(), u"1");
        int lo = 0, hi = 0;
        spin.GetRange(lo, hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 10);

        const char* headings[] = {"No", "Name", "Chn Name", "Tel", "Club"};
        const int widths[] = {150, 150, 150, 100, 150};
        ASSERT_EQ(winners.GetColumnCount(), 5);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(winners.GetColumnHeading(c).ToUtf8(), headings[c]);
            EXPECT_EQ(winners.GetColumnWidth(c), widths[c]);
        }
        EXPECT_EQ(winners.GetExtendedStyle(), 0x430u);
        EXPECT_EQ(winners.GetItemCount(), 0);
        EXPECT_TRUE(start.IsWindowEnabled());
        EXPECT_EQ(dlg.Pool().GetSize(), 2);
    });
}
