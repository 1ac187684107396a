// The draw on the manual clock: spin, stop, hold, rows, the pool, and the mends around
// them (empty pool, stops between picks, nested ticks, short records, Enter).
#include <set>

#include "harness.h"
#include "platform/core/alloc.h"
#include "platform/testing/faults.h"

using namespace testing_ui;

namespace {
// Numbers run from 0 to n - 1 and are unique, so a record can be followed by its number alone.
// Roster(1) holds "0,Name0,,555-010,,Club" under the header.
std::string Roster(int n) {
    std::string text = "No,Name,Chn Name,Tel,Flag,Club\n";
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + ",Name" + std::to_string(i) + ",,555-01" +
                std::to_string(i % 100) + ",,Club\n";
    return text;
}

// Field 0 of every record left in the pool.
std::set<std::string> Numbers(const roster::Pool& pool) {
    // Being a set, it merges records with equal numbers; use it to ask whether a number is present
    // and GetSize() for how many records remain.
    std::set<std::string> numbers;
    for (INT_PTR i = 0; i < pool.GetSize(); ++i)
        numbers.insert(pool[i][0].ToUtf8());
    return numbers;
}
}  // namespace

// The tests play the user and the timer by turns: click, advance the manual clock, then look at
// the list, the readout and the pool. A stop only fixes the record; the tick after it adds the row
// and takes the record out of the pool.
class DrawTest : public DialogTest {
  protected:
    void SetCount(const char* n) { count.SetWindowText(CString::FromUtf8(n)); }
    // One spin tick then a stop and the finalising tick; returns what was on show.
    std::string SpinAndStop() {
        // A draw must be running already. This tick puts a record on show, which the stop below
        // then fixes.
        clock.Advance(CLumivoDlg::kTickMs);
        // Read before the stop, because finalising the last of several winners leaves the readout
        // empty.
        const std::string shown = Readout();
        platform::testing::Click(stop);
        // Finalising includes the hold, which sleeps on the same manual clock, so this call moves
        // the time on by more than one tick.
        clock.Advance(CLumivoDlg::kTickMs);
        return shown;
    }
};

TEST_F(DrawTest, OneWinner) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(5)), [&] {
        platform::testing::Click(start);
        EXPECT_FALSE(start.IsWindowEnabled());
        const std::string shown = SpinAndStop();
        ASSERT_EQ(winners.GetItemCount(), 1);
        // The readout is the number, a space and the name, so "3 Name3" gives "3". The name must
        // then carry the same number, which shows that both parts come from one record.
        const std::string number = shown.substr(0, shown.find(' '));
        EXPECT_EQ(shown, number + " Name" + number);
        EXPECT_EQ(Cell(0, 0), number);
        EXPECT_EQ(Cell(0, 1), "Name" + number);
        EXPECT_EQ(Readout(), shown) << "with one winner the readout keeps the winner";
        EXPECT_TRUE(start.IsWindowEnabled());
        EXPECT_EQ(dlg.Pool().GetSize(), 4);
        EXPECT_EQ(Numbers(dlg.Pool()).count(number), 0u) << "the winner left the pool";
        EXPECT_EQ(clock.ArmedCount(), 0u);
        // One winner means exactly one hold; a second finalising would double the total.
        EXPECT_EQ(clock.SleptTotal(), CLumivoDlg::kHoldMs);
    });
}

TEST_F(DrawTest, ThreeWinnersInPickOrder) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(10)), [&] {
        SetCount("3");
        platform::testing::Click(start);
        std::vector<std::string> shown;
        for (int pick = 0; pick < 3; ++pick) {
            // A few spins each time: the readout moves on between them.
            clock.Advance(3 * CLumivoDlg::kTickMs);
            // SpinAndStop adds a fourth spin to the three above, and the text it returns is that
            // of the record the stop fixed.
            shown.push_back(SpinAndStop());
            EXPECT_EQ(winners.GetItemCount(), pick + 1);
        }
        // Row n has to hold pick n, so this fails if rows are inserted at the top or sorted.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Cell(row, 0) + " " + Cell(row, 1), shown[static_cast<std::size_t>(row)]);
        EXPECT_EQ(Readout(), "") << "with more than one winner the readout ends empty";
        EXPECT_EQ(dlg.Pool().GetSize(), 7);
        EXPECT_TRUE(start.IsWindowEnabled());
        EXPECT_EQ(clock.ArmedCount(), 0u);
        // Each of the three picks is held once, the last included, although no spin follows it.
        EXPECT_EQ(clock.SleptTotal(), 3 * CLumivoDlg::kHoldMs);
    });
}

TEST_F(DrawTest, StopBeforeTheFirstTickFixesTheStartsOwnPick) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(50)), [&] {
        // A text that no record can produce, so that a start writing to the readout would show.
        readout.SetWindowText(CString(u"before"));
        platform::testing::Click(start);
        EXPECT_EQ(Readout(), "before") << "the start leaves the readout alone";
        platform::testing::Click(stop);
        platform::testing::Click(stop);  // a second stop fixes the same record
        // No spin comes between start and stop here, so the first tick already finalises. The
        // record has to come from the start itself, which must therefore pick one before it
        // returns.
        clock.Advance(CLumivoDlg::kTickMs);
        ASSERT_EQ(winners.GetItemCount(), 1);
        EXPECT_EQ(Readout(), Cell(0, 0) + " " + Cell(0, 1)) << "the finalising tick shows it";
        EXPECT_EQ(dlg.Pool().GetSize(), 49);
    });
}

TEST_F(DrawTest, StopOutsideADrawChangesNothing) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(5)), [&] {
        // This stop must not be remembered. If it were, the first tick of the later draw would
        // finalise instead of spinning, and the list would hold a row at the check below.
        platform::testing::Click(stop);
        clock.Advance(1000);
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_EQ(winners.GetItemCount(), 0) << "the next start spins normally";
        EXPECT_NE(Readout(), "");
        platform::testing::Click(stop);
        clock.Advance(CLumivoDlg::kTickMs);
        // The draw is over and four records remain; a stop that still acted on the old pick would
        // add a second row or take another record out.
        platform::testing::Click(stop);  // after the draw
        clock.Advance(1000);
        EXPECT_EQ(winners.GetItemCount(), 1);
        EXPECT_EQ(dlg.Pool().GetSize(), 4);
    });
}

TEST_F(DrawTest, SecondDrawStartsEmptyAndNeverRepeatsAWinner) {
    CLumivoDlg dlg;
    // Two draws of two use up the four records exactly, so any repeat would also leave a record in
    // the pool at the end.
    Run(dlg, dir.Write("r.csv", Roster(4)), [&] {
        SetCount("2");
        platform::testing::Click(start);
        SpinAndStop();
        SpinAndStop();
        const std::set<std::string> first = {Cell(0, 0), Cell(1, 0)};
        platform::testing::Click(start);
        EXPECT_EQ(winners.GetItemCount(), 0) << "a new draw empties the list";
        // Only the two records not yet drawn may appear. Twenty spins give an earlier winner that
        // was still in the pool many chances to show itself, even if it never won again.
        for (int i = 0; i < 20; ++i) {
            clock.Advance(CLumivoDlg::kTickMs);
            EXPECT_EQ(first.count(Readout().substr(0, Readout().find(' '))), 0u);
        }
        SpinAndStop();
        SpinAndStop();
        EXPECT_EQ(first.count(Cell(0, 0)) + first.count(Cell(1, 0)), 0u);
        EXPECT_EQ(dlg.Pool().GetSize(), 0);
    });
}

TEST_F(DrawTest, AnyTimerNotificationIsATick) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(30)), [&] {
        platform::testing::Click(start);
        // The ids 42 and 7 are arbitrary. The clock is not advanced by the test, so the spin and
        // the finalising both come from the messages sent by hand.
        dlg.SendMessage(WM_TIMER, 42, 0);
        const std::string shown = Readout();
        EXPECT_FALSE(shown.empty());
        platform::testing::Click(stop);
        dlg.SendMessage(WM_TIMER, 7, 0);
        ASSERT_EQ(winners.GetItemCount(), 1);
        EXPECT_EQ(Cell(0, 0) + " " + Cell(0, 1), shown);
    });
}

TEST_F(DrawTest, HoldBlocksForTwoSecondsAndTheNextSpinFollowsIt) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(30)), [&] {
        SetCount("2");
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        const std::uint64_t before = clock.Now();
        clock.Advance(CLumivoDlg::kTickMs);
        // Advancing by one tick takes a tick plus the hold, because the handler sleeps on this
        // clock before it returns.
        EXPECT_EQ(clock.Now() - before, CLumivoDlg::kTickMs + CLumivoDlg::kHoldMs);
        const std::string held = Readout();
        // One millisecond short of a full tick, counted from the end of the hold. A timer left
        // running through the hold would already be due and would change the readout here.
        clock.Advance(CLumivoDlg::kTickMs - 1);
        EXPECT_EQ(Readout(), held) << "no spin within 100 ms after the hold";
        // The missing millisecond completes the tick. It spins for the second pick, so the list
        // stays at one row.
        clock.Advance(1);
        EXPECT_EQ(winners.GetItemCount(), 1);
    });
}

TEST_F(DrawTest, InputGivenDuringTheHoldIsDropped) {
    // Queued while the winner is held, as keys and clicks queue while the thread sleeps.
    using platform::testing::Key;
    using platform::testing::PostKey;
    struct Case {
        const char* name;
        const char* count;
        std::function<void()> duringHold;
        bool drawing;  // after the hold and whatever was queued
        bool ended;
    };
    // The actions post to the queue instead of acting at once. Keys and clicks left there must be
    // thrown away after the hold, while the close request must survive.
    const std::vector<Case> cases = {
        {"Enter pressed twice to stop", "1", [&] { PostKey(Key::Return); }, false, false},
        {"a click on the greyed start button", "1", [&] { platform::testing::PostClick(start); },
         false, false},
        {"Esc", "1", [&] { PostKey(Key::Escape); }, false, false},
        {"Enter in the hold of the first of two picks", "2", [&] { PostKey(Key::Return); }, true,
         false},
        {"the close box: not input, it still closes", "1",
         [&] { platform::testing::PostClose(*m_dlg); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", Roster(30)), [&] {
            SetCount(c.count);
            // With the focus here, Enter starts a draw when idle and stops one while spinning. A
            // leftover Enter would thus show as a new draw after a single winner, or as an
            // unwanted stop after the first of two.
            readout.SetFocus();
            platform::testing::Click(start);
            clock.OnSleep([&](std::uint32_t) { c.duringHold(); });
            const std::string winner = SpinAndStop();
            // The hook is taken off before the queue is run, so that a later sleep could not post
            // the input again.
            clock.OnSleep(nullptr);
            // Delivers whatever outlived the hold. Without this, input that was wrongly kept would
            // just sit in the queue and the checks below would pass.
            platform::testing::ProcessEvents();
            EXPECT_EQ(platform::testing::EndRequested(dlg), c.ended);
            ASSERT_EQ(winners.GetItemCount(), 1) << "the winner stays in the list";
            EXPECT_EQ(Cell(0, 0) + " " + Cell(0, 1), winner);
            EXPECT_EQ(dlg.IsDrawing(), c.drawing);
            EXPECT_EQ(dlg.Pool().GetSize(), 29);
            // Only the case with two picks gets here. An Enter that got through would have fixed
            // the next record, and this tick would add a second row.
            if (c.drawing) {
                clock.Advance(CLumivoDlg::kTickMs);
                EXPECT_EQ(winners.GetItemCount(), 1) << "nothing fixed the next winner";
                // The winner has left the pool and numbers are unique, so a real spin cannot show
                // the same text again.
                EXPECT_NE(Readout(), winner);
            }
        });
    }
}

TEST_F(DrawTest, EmptyPoolStartsNothing) {
    struct Case {
        const char* name;
        std::string roster;
        int drawsBefore;
        std::string message;
    };
    // The path is needed before the file is written, since the message for a file without
    // participants quotes it.
    const std::string path = dir.Path("r.csv");
    const std::string holdsNone = "The file " + path + " holds no participants.";
    const std::string noneLeft = "No participants are left to draw.";
    // Lines with nothing but commas or a bare line ending count as no participant, so such a file
    // gets the same message as an empty one. A pool emptied by drawing gets the other message.
    const Case cases[] = {
        {"empty file", "", 0, holdsNone},
        {"header only", "No,Name\n", 0, holdsNone},
        {"only blank lines", "No,Name\n\n,,,,,\n\r\n,\n", 0, holdsNone},
        {"every record drawn", Roster(1), 1, noneLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded boxes outlast one turn of the loop; those of the previous case would
        // otherwise spoil the comparison of the whole list.
        prompts.boxes.clear();
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", c.roster), [&] {
            for (int i = 0; i < c.drawsBefore; ++i) {
                platform::testing::Click(start);
                SpinAndStop();
            }
            platform::testing::Click(start);
            // Comparing the full list also proves that the box came up once, and that the draws
            // before it raised none.
            EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(start.IsWindowEnabled());
            EXPECT_FALSE(dlg.IsDrawing());
            EXPECT_EQ(clock.ArmedCount(), 0u);
        });
    }
}

TEST_F(DrawTest, PoolRunningOutEndsTheDrawLikeAnyOther) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(2)), [&] {
        SetCount("3");
        platform::testing::Click(start);
        SpinAndStop();
        // Takes the last record. The third pick has nothing to choose from, so the draw must end
        // within this call, without another stop.
        SpinAndStop();
        EXPECT_EQ(winners.GetItemCount(), 2);
        EXPECT_EQ(dlg.Pool().GetSize(), 0);
        EXPECT_EQ(Readout(), "");
        EXPECT_TRUE(start.IsWindowEnabled());
        EXPECT_EQ(clock.ArmedCount(), 0u);
        // The shortfall is told once, at the end, with the winners found and the number asked for.
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text.ToUtf8(),
                  "No participants are left to draw: 2 of 3 winners could be drawn.");
    });
}

TEST_F(DrawTest, StopsBetweenPicksAreIgnored) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(3)), [&] {
        SetCount("2");
        // A stop during the hold, and one after it before the next spin has shown a record.
        clock.OnSleep([&](std::uint32_t) { platform::testing::Click(stop); });
        platform::testing::Click(start);
        // The finalising tick sleeps for the hold, and the hook clicks stop during that sleep,
        // while the old pick is still on show.
        SpinAndStop();
        clock.OnSleep(nullptr);
        ASSERT_EQ(winners.GetItemCount(), 1);
        platform::testing::Click(stop);
        // Had either stop been kept, this tick would finalise a record nobody has seen and the
        // list would grow to two. It spins instead, leaving two of the three records in the pool.
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_EQ(winners.GetItemCount(), 1) << "that tick spins; nothing was fixed";
        EXPECT_EQ(dlg.Pool().GetSize(), 2);
        // Once a spin has shown a record, stops count again.
        SpinAndStop();
        EXPECT_EQ(winners.GetItemCount(), 2);
    });
}

TEST_F(DrawTest, LastRecordWinnerLeavesNoStopPastTheEnd) {
    // The winner at the last index, then a stop in the hold: the pool must stay whole.
    CLumivoDlg dlg;
    // The only record has index 0. After it wins the pool is empty, so a stop in the hold that
    // kept index 0 would point past the end, and the count of two still asks for another pick.
    Run(dlg, dir.Write("r.csv", Roster(1)), [&] {
        SetCount("2");
        clock.OnSleep([&](std::uint32_t) { platform::testing::Click(stop); });
        platform::testing::Click(start);
        SpinAndStop();
        clock.OnSleep(nullptr);
        // Ten further ticks give a stale stop or a timer left armed the chance to act.
        clock.Advance(10 * CLumivoDlg::kTickMs);
        EXPECT_EQ(winners.GetItemCount(), 1);
        EXPECT_EQ(clock.ArmedCount(), 0u);
    });
}

TEST_F(DrawTest, ATickInsideTheFlushNeverFinalisesAgain) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(10)), [&] {
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        // Waiting when the finalising tick flushes the queue.
        dlg.PostMessage(WM_TIMER, CLumivoDlg::DRAW_TIMER, 0);
        // A second message with a foreign id, because any timer notification is handled as a tick,
        // not just the dialog's own.
        dlg.PostMessage(WM_TIMER, 99, 0);
        clock.Advance(CLumivoDlg::kTickMs);
        // Both posted ticks reach the dialog while the pick is being finalised. Either one
        // finalising again would add a row or take a second record out of the pool.
        EXPECT_EQ(winners.GetItemCount(), 1);
        EXPECT_EQ(dlg.Pool().GetSize(), 9);
        EXPECT_EQ(clock.ArmedCount(), 0u) << "the finished draw leaves no timer armed";
        EXPECT_TRUE(start.IsWindowEnabled());
    });
}

TEST_F(DrawTest, AStartInsideTheFlushTakesTheDrawOver) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(10)), [&] {
        SetCount("2");
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        // Waiting when the finalising tick flushes the queue.
        dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        clock.Advance(CLumivoDlg::kTickMs);
        EXPECT_TRUE(prompts.boxes.empty());
        // The start is handled inside the finalising tick, before the row is added. When control
        // comes back there, the old pick must be dropped: no row, and all ten records still in the
        // pool.
        EXPECT_EQ(winners.GetItemCount(), 0) << "the held pick is not the new draw's";
        EXPECT_EQ(dlg.Pool().GetSize(), 10);
        EXPECT_EQ(dlg.State(), CLumivoDlg::DrawState::Spinning);
        // Two full picks have to follow. If the abandoned pick had counted towards the new draw,
        // it would end after one.
        SpinAndStop();
        SpinAndStop();
        EXPECT_EQ(winners.GetItemCount(), 2) << "the new draw runs its own two picks";
        EXPECT_EQ(dlg.Pool().GetSize(), 8);
        EXPECT_FALSE(dlg.IsDrawing());
        EXPECT_EQ(clock.ArmedCount(), 0u);
    });
}

TEST_F(DrawTest, IndicesOutsideThePoolGiveNoTextAndNoRow) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(3)), [&] {
        // Three records make 0 to 2 valid. The values test just below the range, the size itself,
        // one beyond it and the lowest 32-bit number.
        for (std::int32_t index : {-1, 3, 4, INT32_MIN}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(dlg.GetDrawText(index), u"");
            // Must return without adding a row, as the check after it shows; the pool is never
            // read at such an index.
            dlg.AddWinnerRow(index);
            EXPECT_EQ(winners.GetItemCount(), 0);
        }
        EXPECT_EQ(dlg.GetDrawText(2), u"2 Name2") << "the last index is inside";
    });
}

TEST_F(DrawTest, AFailureWhileFinalisingDropsThatStopAndSpinsOn) {
    // Names too long to be held inside a string object: building the texts allocates.
    std::string roster = "h\n";
    for (int i = 0; i < 10; ++i)
        roster += std::to_string(i) + ",A participant with a long name " + std::to_string(i) + "\n";
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", roster), [&] {
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        // The finalising tick's first allocation fails: memory ran out.
        platform::faults::FailAllocationAt(1);
        clock.Advance(CLumivoDlg::kTickMs);
        // Injection goes off before the checks, since they build strings too and must not be the
        // ones to fail.
        platform::faults::FailAllocationAt(0);
        EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{"Out of memory."});
        EXPECT_EQ(winners.GetItemCount(), 0);
        // The failure must leave list and pool as they were before the tick, so the fixed record
        // can still be drawn.
        EXPECT_EQ(dlg.Pool().GetSize(), 10) << "nobody left the pool";
        EXPECT_EQ(dlg.State(), CLumivoDlg::DrawState::Spinning);
        // The draw goes on spinning with the stop forgotten. If it were kept, the first of these
        // five ticks would finalise it and a row would appear.
        clock.Advance(5 * CLumivoDlg::kTickMs);
        EXPECT_EQ(winners.GetItemCount(), 0) << "the failed stop is not finalised again";
        SpinAndStop();
        EXPECT_EQ(winners.GetItemCount(), 1) << "the next stop wins as usual";
        EXPECT_EQ(dlg.Pool().GetSize(), 9);
        EXPECT_FALSE(dlg.IsDrawing());
    });
}

TEST_F(DrawTest, ShortRecordsSpinAndWinLikeAnyOther) {
    // Each entry gives a label, the roster text, the expected readout and the five expected cells.
    // The readout keeps the space after the number even without a name, hence "42 ". VIP as a name
    // shows in the readout but leaves the Name cell empty.
    ExpectOneRecordDraws({
        {"blank lines around it are nobody",
         "\n,,,,,\n42,Ann\n\n,",
         "42 Ann",
         {"42", "Ann", "", "", ""}},
        {"one field", "42", "42 ", {"42", "", "", "", ""}},
        {"empty second field", "42,", "42 ", {"42", "", "", "", ""}},
        {"VIP name", "42,VIP,李", "42 VIP", {"42", "", "李", "", ""}},
    });
}

TEST_F(DrawTest, EnterStartsWhenIdleAndStopsWhileSpinning) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(10)), [&] {
        // The readout is no button, so Enter goes to the dialog's own handling, which depends on
        // whether a draw is running.
        readout.SetFocus();
        platform::testing::PressKey(platform::testing::Key::Return);
        EXPECT_TRUE(dlg.IsDrawing()) << "Enter on the readout starts";
        clock.Advance(CLumivoDlg::kTickMs);
        const std::string shown = Readout();
        platform::testing::PressKey(platform::testing::Key::Return);
        clock.Advance(CLumivoDlg::kTickMs);
        ASSERT_EQ(winners.GetItemCount(), 1) << "Enter while spinning stops";
        EXPECT_EQ(Cell(0, 0) + " " + Cell(0, 1), shown);
        EXPECT_FALSE(dlg.IsDrawing());
        // On a push button Enter presses that button.
        close.SetFocus();
        // The draw is over, so an Enter handled as on the readout would start a new one. On this
        // button it has to ask for the dialog's end instead.
        platform::testing::PressKey(platform::testing::Key::Return);
        EXPECT_TRUE(platform::testing::EndRequested(dlg));
    });
}
