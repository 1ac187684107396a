// Start-up and the main window: the roster choice, open failures, the window as first
// shown, the count validation, and the ways the dialog ends.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <tuple>

#include "app/lumivo_app.h"
#include "harness.h"
#include "platform/core/stdiofile.h"
#include "platform/testing/faults.h"
#include "platform/testing/recorded.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#ifdef _WIN32
#include "tests/core/other_handles.h"
#elif defined(__linux__)
#include "tests/support/other_process.h"
#endif

using namespace testing_ui;

using platform::testing::Key;
using platform::testing::PressKey;

// Takes the program through start-up and the plain use of its main window, on scripted prompts and
// a clock moved by hand. Some tests start CLumivoApp itself and answer its file choice from a
// queue; the others give Run a roster and a body that acts on the live dialog. A start that fails
// never reaches the body, so those tests look at the result, the recorded message boxes and the
// quit request instead. Quit requests, fault settings and queued answers outlast a single run, so
// tests with several runs clear or refill them in between.
class StartupTest : public DialogTest {};

TEST_F(StartupTest, CancelledChoiceEndsWithoutMessageOrWindow) {
    CLumivoApp lumivo;
    lumivo.m_pszAppName = CString(u"Lumivo");
    // The answers are a queue, and an empty one stands for a cancelled file choice.
    prompts.files.push_back(std::nullopt);
    // Set up before the start, so that it also notices a window shown briefly and gone again.
    platform::testing::ShownWindowWatch watch;
    // FALSE tells the framework to leave the program instead of entering its main message loop,
    // which is also right after a normal run, since the dialog has done its work by then.
    EXPECT_EQ(lumivo.InitInstance(), FALSE);
    EXPECT_EQ(lumivo.ExitInstance(), 0);
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_FALSE(watch.Seen());
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    const FileDialogRequest& r = prompts.fileRequests[0];
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.defaultExtension, u"csv");
    // Pairs of description and pattern separated by bars and closed by two; here both halves of
    // the single pair read the same.
    EXPECT_EQ(r.filter, u"*.csv|*.csv||");
    EXPECT_TRUE(r.fileName.IsEmpty());
    EXPECT_EQ(r.flags, 0u);
}

TEST_F(StartupTest, FileThatCannotBeOpenedShowsItsPathThenEnds) {
    struct Case {
        const char* name;
        std::string path;
    };
    // The FE FF text is built with its length, 6, because it contains zero bytes at which a plain
    // literal would be cut short.
    std::vector<Case> cases = {
        {"missing typed name", dir.Path("no such roster.csv")},
        {"begins FE FF", dir.Write("big-endian.csv", std::string("\xFE\xFF\0N\0o", 6))},
        {"a folder", dir.Root().string()},
    };
#ifndef _WIN32
    // Root may read a file whatever its permissions say, so this case would fail to fail when the
    // tests run as root.
    if (::geteuid() != 0) {
        const std::string locked = dir.Write("locked.csv", "No,Name\n1,A\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        cases.push_back({"no read permission", locked});
    }
#endif
#if defined(_WIN32) || defined(__linux__)
    // Held for the whole loop: a roster that another program is writing.
    const std::string written = dir.Write("being written.csv", "No,Name\n1,A\n");
#ifdef _WIN32
    const wintest::OtherHandle writer((dir.Root() / "being written.csv").u16string(),
                                      wintest::Hold::Writing);
#else
    // Opened for appending, so holding the file leaves its contents as written, and a failed open
    // is due to the other writer alone.
    const testsupport::OtherProcessHolding writer(written, O_WRONLY | O_APPEND);
#endif
    // If the helper had not got hold of the file, the roster would be readable and the case would
    // test nothing.
    ASSERT_TRUE(writer.IsOpen());
    cases.push_back({"held open for writing by another program", written});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.boxes.clear();
        // A failed open leaves a quit request behind. Still waiting, it would end the next run
        // with -1 as well and hide whether that run failed for its own reason.
        platform::testing::ClearQuitRequest();
        CLumivoDlg dlg;
        const INT_PTR result = Run(dlg, c.path, [] {});
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(m_bodyRan) << "the main window must not run after a failed open";
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text.ToUtf8(), "Failed to open file " + c.path);
        EXPECT_EQ(prompts.boxes[0].caption, u"Lumivo");
        // The type holds the buttons and the icon together, so the mask picks out the icon's bits.
        EXPECT_EQ(prompts.boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_TRUE(platform::testing::QuitRequested());
        EXPECT_EQ(dlg.Pool().GetSize(), 0);
    }
}

TEST_F(StartupTest, MainWindowAsFirstShown) {
    CLumivoDlg dlg;
    const std::string roster = dir.Write("r.csv", "No,Name,Chn Name\n1,Ann,\n2,,李娜\n");
    Run(dlg, roster, [&] {
        EXPECT_EQ(dlg.GetWindowText(), u"Lumivo");
        EXPECT_EQ(Readout(), "");
        EXPECT_TRUE(platform::testing::IsReadOnly(readout));
        EXPECT_TRUE(readout.HasFocus()) << "focus starts on the readout";
        // Both bits must be set; comparing with != 0 would be content with either of them.
        EXPECT_EQ(readout.GetStyle() & (ES_CENTER | ES_READONLY), ES_CENTER | ES_READONLY);

        EXPECT_EQ(count.GetWindowText(), u"1");
        int lo = 0, hi = 0;
        spin.GetRange(lo, hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 10);

        const char* headings[] = {"No", "Name", "Chn Name", "Tel", "Club"};
        const int widths[] = {150, 150, 150, 100, 150};
        // Checked before the loop, which reads columns 0 to 4.
        ASSERT_EQ(platform::testing::ColumnCount(winners), 5);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(platform::testing::ColumnHeading(winners, c).ToUtf8(), headings[c]);
            EXPECT_EQ(platform::testing::ColumnWidth(winners, c), widths[c]);
        }
        // Compared whole and not through a mask, so an extra style fails as well as a missing one.
        EXPECT_EQ(platform::testing::ExtendedStyle(winners), 0x430u);
        EXPECT_EQ(winners.GetItemCount(), 0);
        EXPECT_TRUE(start.IsWindowEnabled());
        // Three lines less the heading. The record without a first name still counts.
        EXPECT_EQ(dlg.Pool().GetSize(), 2);
    });
}

TEST_F(StartupTest, TabOrderFollowsTheTemplate) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        // readout, winners, count, start, close, stop, then round to the readout.
        CWnd* order[] = {&winners, &count, &start, &close, &stop, &readout};
        // Relies on the focus starting on the readout: the first Tab goes to the winners list, and
        // the sixth comes back round.
        for (CWnd* next : order) {
            PressKey(Key::Tab);
            EXPECT_TRUE(next->HasFocus()) << "expected control " << next->GetDlgCtrlID();
        }
    });
}

TEST_F(StartupTest, CountValidation) {
    struct Case {
        const char* text;
        const char* message;  // null: accepted
        UINT value;
    };
    // A number is read from the front and whatever follows is ignored, so "7.5" and "7 apples"
    // pass. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits and is in range. Text that starts
    // with a number outside 1 to 10 gets the range message, and text with no number to read gets
    // the other one; the full-width digit is not read as a number.
    const Case cases[] = {
        {"10", nullptr, 10},
        {" 7", nullptr, 7},
        {"+7", nullptr, 7},
        {"7 apples", nullptr, 7},
        {"7.5", nullptr, 7},
        {"4294967297", nullptr, 1},
        {"1", nullptr, 1},
        {"11", "Enter an integer between 1 and 10.", 0},
        {"0", "Enter an integer between 1 and 10.", 0},
        {"-3", "Enter an integer between 1 and 10.", 0},
        {"", "Enter a positive integer.", 0},
        {"   ", "Enter a positive integer.", 0},
        {"x7", "Enter a positive integer.", 0},
        {"\xEF\xBC\x97", "Enter a positive integer.", 0},  // full-width 7
    };
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n2,B\n"), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            prompts.boxes.clear();
            count.SetWindowText(CString::FromUtf8(c.text));
            // TRUE moves the values from the controls to the dialog's members, which is when the
            // validation runs.
            const BOOL ok = dlg.UpdateData(TRUE);
            if (c.message == nullptr) {
                EXPECT_TRUE(ok);
                EXPECT_TRUE(prompts.boxes.empty());
                // Accepting must not rewrite the field: " 7" stays " 7" and does not become "7".
                EXPECT_EQ(count.GetWindowText().ToUtf8(), c.text)
                    << "the field keeps the text as typed";
                continue;
            }
            EXPECT_FALSE(ok);
            ASSERT_EQ(prompts.boxes.size(), 1u);
            EXPECT_EQ(prompts.boxes[0].text.ToUtf8(), c.message);
            EXPECT_EQ(prompts.boxes[0].caption, u"Lumivo");
            EXPECT_EQ(prompts.boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_TRUE(count.HasFocus());
            // Starts at -1, which no selection has, so a result that was not filled in cannot pass
            // for a selection from 0.
            int from = -1, to = -1;
            std::tie(from, to) = platform::testing::Selection(count);
            EXPECT_EQ(from, 0);
            // For the empty text this is 0, a selection from 0 to 0.
            EXPECT_EQ(to, count.GetWindowText().GetLength()) << "whole text selected";
        }
    });
}

TEST_F(StartupTest, InvalidCountStartsNothingAndKeepsRows) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n2,B\n3,C\n"), [&] {
        // One complete draw first, so there is a row that a refused start could wrongly clear. The
        // second Advance lets the pending stop be carried out.
        platform::testing::Click(start);
        clock.Advance(100);
        platform::testing::Click(stop);
        clock.Advance(100);
        ASSERT_EQ(winners.GetItemCount(), 1);
        for (const char* bad : {"0", "11", "ab"}) {
            count.SetWindowText(CString::FromUtf8(bad));
            platform::testing::Click(start);
            EXPECT_TRUE(start.IsWindowEnabled());
            EXPECT_EQ(winners.GetItemCount(), 1);
            // A refused start must leave no spin timer armed, as otherwise the readout would begin
            // to run later.
            EXPECT_EQ(clock.ArmedCount(), 0u);
            EXPECT_FALSE(dlg.IsDrawing());
        }
        // One box for each of the three refused values; the valid draw before them added none.
        EXPECT_EQ(prompts.boxes.size(), 3u);
    });
}

TEST_F(StartupTest, ArrowsStepWithinOneToTen) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        // The arrow keys go to the control with the focus, and the count field passes them on as
        // steps.
        count.SetFocus();
        count.SetWindowText(CString(u"9"));
        PressKey(Key::Up);
        EXPECT_EQ(count.GetWindowText(), u"10");
        PressKey(Key::Up);
        EXPECT_EQ(count.GetWindowText(), u"10") << "no wrap at the top";
        // Steps with the mouse on the spin control itself, the other way to the same change: 10
        // goes to 9.
        platform::testing::ClickArrow(spin, -1);
        EXPECT_EQ(count.GetWindowText(), u"9");
        count.SetWindowText(CString(u"1"));
        PressKey(Key::Down);
        EXPECT_EQ(count.GetWindowText(), u"1") << "no wrap at the bottom";
    });
}

TEST_F(StartupTest, WaysToEndTheDialog) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // The actions are called later, from inside Run, when the fixture's controls and m_dlg refer
    // to the dialog of that case.
    const std::vector<Case> cases = {
        {"Esc", [] { PressKey(Key::Escape); }},
        {"close button", [this] { platform::testing::Click(close); }},
        {"close box",
         [this] {
             // The close request is queued like a click on the window's frame, so it takes a pass
             // of the event loop to arrive.
             platform::testing::PostClose(*m_dlg);
             platform::testing::ProcessEvents();
         }},
        {"Esc while spinning",
         [this] {
             // The window has to go while its timer is armed, which makes the timer check at the
             // end count.
             platform::testing::Click(start);
             clock.Advance(100);
             PressKey(Key::Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        bool ended = false;
        const INT_PTR result = Run(dlg, dir.Write("r.csv", "h\n1,A\n2,B\n"), [&] {
            c.act();
            // Read inside the body while the dialog still runs; the result is known only after Run
            // has returned.
            ended = platform::testing::EndRequested(dlg);
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(clock.ArmedCount(), 0u) << "no timer outlives the window";
    }
}

TEST_F(StartupTest, F1AsksForHelpAndReportsTheFailure) {
    CLumivoApp lumivo;
    lumivo.m_pszAppName = CString(u"Lumivo");
    lumivo.m_pszHelpFilePath = CString(u"/opt/lumivo/Lumivo.HLP");
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        PressKey(Key::F1);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, u"Failed to launch help.");
        // The framework forms the help context of a dialog by adding 0x20000 to its template id.
        EXPECT_EQ(platform::testing::LastHelpRequest().context, 0x20000u + IDD_MAIN);
        EXPECT_EQ(platform::testing::LastHelpRequest().helpFile, u"/opt/lumivo/Lumivo.HLP");
    });
}

TEST_F(StartupTest, RosterFilesThroughTheDialog) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::vector<std::string>> records;
    };
    const std::string utf8 =
        "No,Name,Chn Name\n7,Alpha,,555-0101,,Chess\n,8\n9,\n,,,\n\n   \n李,\"a,b\"\n";
    // The heading line is dropped. The line of commas alone and the empty line give no record, but
    // a line of blanks gives one with a single field. Empty fields are kept, also at the end, as
    // in "9,". Quotes have no special meaning, so "a,b" in quotes falls into two fields.
    const std::vector<std::vector<std::string>> expected = {
        {"7", "Alpha", "", "555-0101", "", "Chess"},
        {"", "8"},
        {"9", ""},
        {"   "},
        {"李", "\"a", "b\""}};
    std::string utf16 = "\xFF\xFE";
    const CString text = CString::FromUtf8(utf8);
    // Each unit is written low byte first, matching the FF FE mark: the letter N becomes 4E 00 in
    // hex, and 李 becomes 4E 67.
    for (char16_t unit : text.View()) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    const std::string longField(300, 'x');
    // A lone CR stays in its field, while CR LF ends the line. 0x1A ends the text: in mid-line the
    // fields before it are kept, so "2,B" survives, and at a line start nothing more is added. The
    // first line is dropped even when it holds a participant, and a last line without a line end
    // is still read.
    const std::vector<Case> cases = {
        {"UTF-8", utf8, expected},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + utf8, expected},
        {"UTF-16 little-endian", utf16, expected},
        {"CR LF and a lone CR", "h\r\n1,a\rb\r\n2\r\n", {{"1", "a\rb"}, {"2"}}},
        {"0x1A mid-line", "h\n1,A\n2,B\x1A,C\n3\n", {{"1", "A"}, {"2", "B"}}},
        {"0x1A at a line start",
         "h\n1\n2\n\x1A"
         "3\n",
         {{"1"}, {"2"}}},
        {"header holding a participant", "1,First\n2,Second", {{"2", "Second"}}},
        {"300 characters", "h\n" + longField, {{longField}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", c.bytes), [&] {
            const roster::Pool& pool = dlg.Pool();
            // Sizes are checked with ASSERT because the loops index by the expected counts.
            ASSERT_EQ(pool.GetSize(), static_cast<INT_PTR>(c.records.size()));
            for (std::size_t r = 0; r < c.records.size(); ++r) {
                const CStringArray& record = pool[static_cast<INT_PTR>(r)];
                ASSERT_EQ(record.GetSize(), static_cast<INT_PTR>(c.records[r].size()))
                    << "record " << r;
                for (std::size_t f = 0; f < c.records[r].size(); ++f)
                    EXPECT_EQ(record[static_cast<INT_PTR>(f)].ToUtf8(), c.records[r][f]);
            }
        });
        EXPECT_TRUE(prompts.boxes.empty());
    }
}

TEST_F(StartupTest, RosterThatCannotBeReadToItsEndIsNeverDrawnFrom) {
    const std::string path = dir.Write("r.csv", "h\n1,A\n2,B\n3,C\n");
    CLumivoDlg dlg;
    // The reader fails at its third line: two records would have been read.
    platform::faults::FailReadAt(3);
    const INT_PTR result = Run(dlg, path, [] {});
    // The setting is global, so it is switched off before the first check that could leave the
    // test.
    platform::faults::FailReadAt(0);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(m_bodyRan) << "the window never runs";
    // The two records read before the failure must be thrown away, as a draw from part of a roster
    // would leave people out unnoticed.
    EXPECT_EQ(dlg.Pool().GetSize(), 0);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text.ToUtf8(), IncompleteReadMessage(path));
    EXPECT_TRUE(platform::testing::QuitRequested());
}

TEST_F(StartupTest, StartUpRegistersForRestartAndRecordsItsNames) {
    CLumivoApp lumivo;
    lumivo.m_pszAppName = CString(u"Lumivo");
    bool shellDuringRun = false;
    bool containerDuringRun = false;
    CString firstCommand;
    // The file choice comes inside the dialog's run: look at the start-up's state there.
    struct Peek : ScriptedPrompts {
        std::function<void()> onChoose;
        bool ChooseFile(const FileDialogRequest& r, CString& path) override {
            // Called before the choice is answered, while InitInstance is still at work, so it
            // sees what exists only during the start-up.
            onChoose();
            return ScriptedPrompts::ChooseFile(r, path);
        }
    } peek;
    peek.files.push_back(std::nullopt);
    peek.onChoose = [&] {
        shellDuringRun = platform::testing::ShellManagerExists();
        containerDuringRun = platform::testing::ControlContainerEnabled();
    };
    // Puts peek in the place of the fixture's prompts until the end of the test, so both starts
    // below ask it.
    platform::ScopedPrompts usePeek(peek);
    EXPECT_EQ(lumivo.InitInstance(), FALSE);
    EXPECT_TRUE(shellDuringRun);
    EXPECT_TRUE(containerDuringRun);
    // Seen as true during the run and false now, which shows it was both made and removed.
    EXPECT_FALSE(platform::testing::ShellManagerExists()) << "deleted after the run";
    EXPECT_EQ(lumivo.m_pMainWnd, nullptr) << "the ended dialog is the main window no more";
    EXPECT_EQ(lumivo.m_pszRegistryKey, u"Local AppWizard-Generated Applications");
    EXPECT_EQ(lumivo.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
    // Kept before the second start replaces it, so the two can be compared.
    firstCommand = platform::testing::RestartCommandLine();
    EXPECT_NE(firstCommand.View().find(u"/RestartByRestartManager:"), std::u16string_view::npos);

    // A quit request left over from the first start must not reach the second. Its file choice
    // needs a new answer too, since each one is used up.
    platform::testing::ClearQuitRequest();
    peek.files.push_back(std::nullopt);
    lumivo.InitInstance();
    EXPECT_NE(platform::testing::RestartCommandLine(), firstCommand)
        << "a fresh identifier each time";
}

TEST_F(StartupTest, MainWindowHasItsTemplatesSizeInDialogUnits) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const DialogTemplate* t = platform::FindDialogTemplate(IDD_MAIN);
        ASSERT_NE(t, nullptr);
        const platform::BaseUnits units = platform::DialogBaseUnits(*t);
        // Base units of 0 would make the expected size 0 as well, and an empty client area would
        // then pass.
        ASSERT_GT(units.cx, 0);
        ASSERT_GT(units.cy, 0);
        CRect client;
        dlg.GetClientRect(&client);
        // The units depend on the font found on the machine, so they are printed to explain sizes
        // that differ between systems.
        std::printf("[ dialog ] base units %dx%d, client area %dx%d pixels\n", units.cx, units.cy,
                    client.Width(), client.Height());
        // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
        // the base height. MulDiv rounds to the nearest: 121 units at a base of 7 give 847 / 4 =
        // 211.75, so 212, where plain division gives 211.
        EXPECT_EQ(client.Width(), MulDiv(t->cx, units.cx, 4));
        EXPECT_EQ(client.Height(), MulDiv(t->cy, units.cy, 8));
    });
}
