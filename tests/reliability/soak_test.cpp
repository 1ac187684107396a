// Ten thousand draws in a row on the manual clock, with random counts and random spins:
// no record is drawn twice, the pool and the rows always add up, every draw ends idle,
// and memory stays flat.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "qt_harness.h"

using namespace testing_ui;

namespace {

constexpr int kPool = 5000;
constexpr int kDraws = 10000;
constexpr int kWarmUpDraws = 100;
constexpr int kPaintEvery = 100;

std::string SoakRoster() {
    std::string text = "No,Name,Chn Name,Tel,Flag,Club\n";
    for (int i = 0; i < kPool; ++i)
        text += "P" + std::to_string(i) + ",Participant " + std::to_string(i) + ",,555-" +
                std::to_string(i) + ",,Club\n";
    return text;
}

// The resident set in kB, from the kernel's account of this process.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    return -1;
}

}  // namespace

class ReliabilitySoak : public QtDialogTest {};

TEST_F(ReliabilitySoak, TenThousandDrawsStayConsistentAndFlat) {
    const std::string path = dir.Write("soak.csv", SoakRoster());
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> countOf(1, 10);
    std::uniform_int_distribution<int> ticksOf(0, 20);

    int draws = 0;
    long winnersDone = 0;
    int sessions = 0;
    long rssStart = -1;
    // A pool of 5,000 runs out long before 10,000 draws: each session reloads it.
    while (draws < kDraws && !HasFailure()) {
        ++sessions;
        prompts.boxes.clear();
        CLumivoDlg dlg;
        std::set<std::string> drawn;  // field 0 of every winner of this session
        Run(dlg, path, [&] {
            ASSERT_EQ(dlg.Pool().GetSize(), kPool);
            while (draws < kDraws && dlg.Pool().GetSize() > 0) {
                const int wanted = countOf(rng);
                const INT_PTR before = dlg.Pool().GetSize();
                const int picks = static_cast<int>(std::min<INT_PTR>(wanted, before));
                // Painting is most of a draw's cost here; one draw in kPaintEvery paints, so
                // the paint path stays in the memory account and the run stays short.
                window->setUpdatesEnabled(draws % kPaintEvery == 0);
                count.SetWindowText(CString::FromUtf8(std::to_string(wanted)));
                prompts.boxes.clear();
                platform::testing::Click(start);
                ASSERT_TRUE(dlg.IsDrawing()) << "draw " << draws;
                for (int pick = 0; pick < picks; ++pick) {
                    clock.Advance(static_cast<std::uint64_t>(ticksOf(rng)) * CLumivoDlg::kTickMs);
                    platform::testing::Click(stop);
                    clock.Advance(CLumivoDlg::kTickMs);
                    // A stop right after the hold finds nothing on show; the next tick
                    // shows a record and a second stop fixes it.
                    if (winners.GetItemCount() == pick) {
                        platform::testing::Click(stop);
                        clock.Advance(CLumivoDlg::kTickMs);
                    }
                    ASSERT_EQ(winners.GetItemCount(), pick + 1)
                        << "draw " << draws << ", pick " << pick;
                }
                ++draws;
                winnersDone += picks;
                ASSERT_EQ(winners.GetItemCount(), picks) << "draw " << draws;
                for (int row = 0; row < picks; ++row)
                    ASSERT_TRUE(drawn.insert(Cell(row, 0)).second)
                        << Cell(row, 0) << " drawn twice, draw " << draws;
                ASSERT_EQ(dlg.Pool().GetSize(), kPool - static_cast<INT_PTR>(drawn.size()))
                    << "draw " << draws;
                ASSERT_TRUE(start.IsWindowEnabled()) << "draw " << draws;
                ASSERT_EQ(clock.ArmedCount(), 0u) << "draw " << draws;
                ASSERT_FALSE(dlg.IsDrawing()) << "draw " << draws;
                if (picks < wanted) {
                    ASSERT_EQ(prompts.BoxTexts(),
                              std::vector<std::string>{
                                  "No participants are left to draw: " + std::to_string(picks) +
                                  " of " + std::to_string(wanted) + " winners could be drawn."});
                } else {
                    ASSERT_TRUE(prompts.boxes.empty()) << "draw " << draws;
                }
                if (draws == kWarmUpDraws)
                    rssStart = ResidentKb();
            }
            if (dlg.Pool().GetSize() == 0) {
                prompts.boxes.clear();
                platform::testing::Click(start);
                EXPECT_EQ(prompts.BoxTexts(),
                          std::vector<std::string>{"No participants are left to draw."});
                EXPECT_FALSE(dlg.IsDrawing());
                EXPECT_EQ(clock.ArmedCount(), 0u);
                EXPECT_EQ(static_cast<int>(drawn.size()), kPool)
                    << "every record drawn exactly once";
            }
        });
        ASSERT_TRUE(m_bodyRan);
    }
    const long rssEnd = ResidentKb();
    std::cout << "[ soak ] " << draws << " draws, " << winnersDone << " winners, " << sessions
              << " sessions; VmRSS " << rssStart << " kB after " << kWarmUpDraws << " draws, "
              << rssEnd << " kB at the end\n";
    EXPECT_EQ(draws, kDraws);
    ASSERT_GT(rssStart, 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in quarantine, so resident memory grows by design
    // there; LeakSanitizer checks for leaks in that build instead.
#else
    // Generous, yet over some 9,900 draws a leak of 2 kB a draw, or about 400 bytes a
    // winner, goes past it.
    EXPECT_LT(rssEnd - rssStart, 20 * 1024)
        << "resident memory grew by " << (rssEnd - rssStart) << " kB";
#endif
}
