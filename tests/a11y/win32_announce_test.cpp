// A draw as assistive technology on Win32 hears it, inside the process: one live-region
// event from the announcement for the start, each winner and the end, and nothing from
// the readout, whose ten texts a second no one could listen to.
#include <gtest/gtest.h>

// The layer's headers bring the system's, Unicode names and all.
#include "harness.h"

#include "win32_events.h"

#include <string>
#include <vector>

#include "platform/testing/driver.h"

using namespace testing_a11y;
using namespace testing_ui;

namespace {
std::wstring Wide(const std::string& utf8) {
    const CString text = CString::FromUtf8(utf8);
    return std::wstring(text.View().begin(), text.View().end());
}
}  // namespace

class Win32AnnounceTest : public DialogTest {
  protected:
    // The window that speaks for the dialog, once something was announced.
    HWND AnnouncementWindow() const {
        return ::FindWindowExW(m_dlg->m_hWnd, nullptr, L"PlatformAnnouncement", nullptr);
    }
    // Names of the announcement in the order they were set, one noted at each sleep (the
    // winner's, before the hold) and at the end.
    std::vector<std::wstring> m_names;
};

TEST_F(Win32AnnounceTest, EachStepRaisesOneLiveRegionEventAndTheSpinNone) {
    std::string roster = "No,Name,Chn Name,Tel,Flag,Club\n";
    for (int i = 0; i < 5; ++i)
        roster += std::to_string(50 + i) + ",Name " + std::to_string(i) + ",,,,\n";
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", roster), [&] {
        count.SetWindowText(CString(u"3"));
        EventRecorder recorder;
        ASSERT_TRUE(recorder.Hooked());
        clock.OnSleep([&](std::uint32_t) { m_names.push_back(NameOf(AnnouncementWindow())); });
        std::vector<std::wstring> expected{L"Draw started: 3 winners."};
        platform::testing::Click(start);
        m_names.push_back(NameOf(AnnouncementWindow()));
        for (int pick = 1; pick <= 3; ++pick) {
            clock.Advance(3 * CLumivoDlg::kTickMs);  // a few names go by
            const std::string shown = Readout();
            platform::testing::Click(stop);
            clock.Advance(CLumivoDlg::kTickMs);
            expected.push_back(L"Winner " + std::to_wstring(pick) + L" of 3: " + Wide(shown) +
                               L".");
        }
        expected.push_back(L"Draw finished: 3 winners.");
        m_names.push_back(NameOf(AnnouncementWindow()));
        platform::testing::ProcessEvents();

        EXPECT_EQ(m_names, expected);
        EXPECT_EQ(Count(AnnouncementWindow(), EVENT_OBJECT_LIVEREGIONCHANGED), 5);
        EXPECT_EQ(Count(readout.m_hWnd), 0) << "the readout never spoke";
        // Still read as ever when asked: named by its label.
        EXPECT_EQ(NameOf(readout.m_hWnd), L"Name：");
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(Win32AnnounceTest, ACopyOfTheWinnersIsSaidAndAnEmptyListSaysNothing) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,Ann\n2,Bo\n3,Cy\n"), [&] {
        EventRecorder recorder;
        ASSERT_TRUE(recorder.Hooked());
        dlg.SendMessage(WM_SYSCOMMAND, IDM_COPYWINNERS, 0);
        platform::testing::ProcessEvents();
        EXPECT_EQ(AnnouncementWindow(), nullptr) << "nothing was said yet";

        DrawWinners(3);
        platform::testing::ProcessEvents();
        const int before = Count(AnnouncementWindow(), EVENT_OBJECT_LIVEREGIONCHANGED);
        dlg.SendMessage(WM_SYSCOMMAND, IDM_COPYWINNERS, 0);
        platform::testing::ProcessEvents();
        EXPECT_EQ(NameOf(AnnouncementWindow()), L"Winners copied: 3 rows.");
        EXPECT_EQ(Count(AnnouncementWindow(), EVENT_OBJECT_LIVEREGIONCHANGED), before + 1);
    });
    EXPECT_TRUE(m_bodyRan);
}
