// A draw as a screen reader hears it: one announcement when it starts, one for each winner
// before the winner is held, one when it ends, and nothing of the spin.
#include <QtWidgets/QApplication>

#include "qt_harness.h"
#include "recorder.h"

using namespace testing_ui;

class AnnounceTest : public QtDialogTest {
  protected:
    // Looks the widget up from the dialog item's handle on every call, so a result never outlives
    // the dialog of the case that asked.
    QObject* ReadoutWidget() const { return platform::testing::WidgetOf(readout.m_hWnd); }
};

TEST_F(AnnounceTest, ADrawIsAnnouncedOnceAtEachStepAndTheSpinIsSilent) {
    struct Case {
        const char* name;
        int participants;
        const char* count;
        std::string started;
        std::string finished;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"one winner", 5, "1", "Draw started: 1 winner.", "Draw finished: 1 winner.", {}},
        {"three winners", 5, "3", "Draw started: 3 winners.", "Draw finished: 3 winners.", {}},
        {"the pool runs out",
         2,
         "3",
         "Draw started: 3 winners.",
         "Draw finished: 2 winners.",
         {"No participants are left to draw: 2 of 3 winners could be drawn."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only number and name are filled in. Numbers start at 50, so a participant's number can't
        // be mistaken for the pick's number in "Winner 1 of 3".
        std::string roster = "No,Name,Chn Name,Tel,Flag,Club\n";
        for (int i = 0; i < c.participants; ++i)
            roster += std::to_string(50 + i) + ",Name " + std::to_string(i) + ",,,,\n";
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", roster), [&] {
            count.SetWindowText(CString::FromUtf8(c.count));
            // Opening the dialog and setting the count may raise events too; clearing here leaves
            // only those of the draw.
            a11y::Recorded().clear();
            // What had been announced when each hold began.
            std::vector<std::size_t> announcedAtHold;
            clock.OnSleep(
                [&](std::uint32_t) { announcedAtHold.push_back(a11y::Announcements().size()); });
            QWidget* focused = QApplication::focusWidget();

            platform::testing::Click(start);
            std::vector<std::string> expected{c.started};
            // Stops at whichever runs out first: a count of 3 with 2 participants gives 2 picks,
            // while the announcements still say "of 3".
            const int picks = std::min(std::stoi(c.count), c.participants);
            for (int pick = 1; pick <= picks; ++pick) {
                clock.Advance(3 * CLumivoDlg::kTickMs);  // a few names go by
                // Read before Stop is pressed: the name on show at that moment must be the one
                // announced and listed as the winner.
                const std::string shown = Readout();
                platform::testing::Click(stop);
                clock.Advance(CLumivoDlg::kTickMs);
                expected.push_back("Winner " + std::to_string(pick) + " of " + c.count + ": " +
                                   shown + ".");
                // The winner's row holds number and name in its first two cells; joined by a space
                // they must equal the readout.
                EXPECT_EQ(Cell(pick - 1, 0) + " " + Cell(pick - 1, 1), shown);
            }
            expected.push_back(c.finished);

            EXPECT_FALSE(dlg.IsDrawing());
            EXPECT_EQ(a11y::Announcements(), expected);
            // The start counts as one announcement, so pick 1 is held after 2 and three picks give
            // 2, 3, 4.
            std::vector<std::size_t> beforeEachHold;
            for (int pick = 1; pick <= picks; ++pick)
                beforeEachHold.push_back(static_cast<std::size_t>(1 + pick));
            EXPECT_EQ(announcedAtHold, beforeEachHold) << "each winner is told before the hold";
            EXPECT_EQ(a11y::TextEventsOf(ReadoutWidget()), 0) << "the readout never spoke";
            EXPECT_EQ(QApplication::focusWidget(), focused) << "the focus stayed";
            EXPECT_EQ(prompts.BoxTexts(), c.boxes);
        });
        EXPECT_TRUE(m_bodyRan);
        // The prompts outlast each case's dialog, so a box left here would be counted in the next
        // case.
        prompts.boxes.clear();
    }
}
