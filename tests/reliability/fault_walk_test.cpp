// Faults injected at every point of a roster load in turn: a failed read or a failed
// allocation, once or from then on. Each load must either complete or end in the
// incomplete-read message and the quit, never in a window drawing from part of a roster.
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/alloc.h"
#include "platform/core/stdiofile.h"
#include "platform/testing/faults.h"

using namespace testing_ui;

namespace {

constexpr int kRecords = 5;

// Long fields, so that the layer's strings take heap blocks that can fail.
std::string WalkRoster() {
    std::string text = "No,Name,Chn Name,Tel,Flag,Club\n";
    for (int i = 1; i <= kRecords; ++i)
        text += std::to_string(i) + ",Participant with a long name " + std::to_string(i) +
                ",,555-0100-" + std::to_string(i) + ",,The club with the longest name\n";
    return text;
}

enum class Fault { Read, Allocation };

struct Mode {
    const char* name;
    Fault fault;
    bool persistent;
};
// Names the mode in test listings.
void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

// Arms a fault as the file is chosen and disarms it as soon as the load is over: at the
// first message box, at the first toolkit event (the window being shown), or at the end of
// the run. Only the loading runs with the fault armed.
class ArmedDuringLoad : public Prompts {
  public:
    ArmedDuringLoad(ScriptedPrompts& inner, std::function<void()> arm, std::function<void()> disarm)
        : m_inner(inner), m_arm(std::move(arm)), m_disarm(std::move(disarm)) {}
    ~ArmedDuringLoad() override { Disarm(); }

    int MessageBox(const MessageBoxRequest& request) override {
        Disarm();
        return m_inner.MessageBox(request);
    }
    bool ChooseFile(const FileDialogRequest& request, CString& path) override {
        const bool chosen = m_inner.ChooseFile(request, path);
        if (chosen) {
            // The watch first: setting it up takes memory of its own.
            m_watch = std::make_unique<platform::testing::OnFirstWindowEvent>([this] { Disarm(); });
            m_arm();
            m_armed = true;
        }
        return chosen;
    }
    void Disarm() {
        if (!m_armed)
            return;
        m_armed = false;
        m_disarm();
    }

  private:
    std::unique_ptr<platform::testing::OnFirstWindowEvent> m_watch;
    ScriptedPrompts& m_inner;
    std::function<void()> m_arm;
    std::function<void()> m_disarm;
    bool m_armed = false;
};

// The standard library's blocks (the reader's buffers, the toolkit's file object) come from
// operator new and new[], not from the layer. From this size on, none can be had; 0: no limit.
std::size_t g_newFailsFrom = 0;

}  // namespace

// Inert unless a test sets a limit; the replacement covers the whole test program.
void* operator new(std::size_t bytes) {
    if (g_newFailsFrom != 0 && bytes >= g_newFailsFrom)
        throw std::bad_alloc();
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
// The replacement new takes its blocks from malloc; GCC for Windows cannot see that and
// takes free here for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

class ReliabilityFaultWalk : public DialogTest, public ::testing::WithParamInterface<Mode> {
  protected:
    // Loads with the fault at point k; true when the load completed.
    bool LoadWithFaultAt(const std::string& path, long k) {
        const Mode& mode = GetParam();
        prompts.boxes.clear();
        platform::testing::ClearQuitRequest();
        long counted = -1;  // allocations while armed
        ArmedDuringLoad injecting(
            prompts,
            [&] {
                if (mode.fault == Fault::Read)
                    platform::faults::FailReadAt(k, mode.persistent);
                else
                    // From then on, memory stays out for the rest of the read; the
                    // program needs some again to say so once the file is closed.
                    platform::faults::FailAllocationAt(k, mode.persistent,
                                                       mode.persistent
                                                           ? platform::faults::Scope::WhileReading
                                                           : platform::faults::Scope::Everywhere);
            },
            [&] {
                if (mode.fault == Fault::Read) {
                    platform::faults::FailReadAt(0);
                } else {
                    counted = platform::faults::AllocationsCounted();
                    platform::faults::FailAllocationAt(0);
                }
            });
        platform::ScopedPrompts scope(injecting);
        CLumivoDlg dlg;
        INT_PTR result = 0;
        INT_PTR poolInWindow = -1;
        std::vector<std::string> numbers;
        try {
            result = Run(dlg, path, [&] {
                poolInWindow = dlg.Pool().GetSize();
                for (INT_PTR i = 0; i < dlg.Pool().GetSize(); ++i)
                    numbers.push_back(dlg.Pool()[i].GetSize() > 0 ? dlg.Pool()[i][0].ToUtf8() : "");
            });
        } catch (const CException& e) {
            injecting.Disarm();  // the message itself takes memory
            ADD_FAILURE() << "an exception left DoModal: " << e.GetErrorMessage().ToUtf8();
            return false;
        }
        const bool loaded = m_bodyRan && prompts.boxes.empty();
        if (loaded) {
            EXPECT_EQ(poolInWindow, kRecords);
            std::vector<std::string> expected;
            for (int i = 1; i <= kRecords; ++i)
                expected.push_back(std::to_string(i));
            EXPECT_EQ(numbers, expected) << "every record, in file order";
            EXPECT_FALSE(platform::testing::QuitRequested());
            EXPECT_EQ(result, IDCANCEL) << "the window ran until the harness closed it";
        } else {
            EXPECT_FALSE(m_bodyRan) << "no window may run on part of a roster";
            EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{IncompleteReadMessage(path)});
            EXPECT_TRUE(platform::testing::QuitRequested());
            EXPECT_EQ(dlg.Pool().GetSize(), 0);
            EXPECT_EQ(result, -1);
        }
        injecting.Disarm();
        if (mode.fault == Fault::Allocation) {
            EXPECT_EQ(counted >= k, !loaded)
                << "a failed allocation must fail the load, and only then";
        }
        return loaded;
    }
};

TEST_P(ReliabilityFaultWalk, EveryPointEitherLoadsWholeOrCloses) {
    const std::string path = dir.Write("walk roster.csv", WalkRoster());
    // Far more than any load of five lines needs; a walk that long has lost its end.
    constexpr long kGiveUp = 10000;
    long k = 1;
    for (; k < kGiveUp; ++k) {
        SCOPED_TRACE("fault at point " + std::to_string(k));
        if (LoadWithFaultAt(path, k))
            break;
    }
    const long points = k - 1;
    std::cout << "[ fault walk ] " << GetParam().name << ": " << points
              << " injection points walked\n";
    ASSERT_LT(k, kGiveUp);
    if (GetParam().fault == Fault::Read) {
        // One line read per line and one that finds the end: each of them can fail, and a
        // load that shrugs one off would end the walk early.
        EXPECT_EQ(points, kRecords + 2);
    } else {
        EXPECT_GT(points, kRecords) << "at least one block per record";
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReliabilityFaultWalk,
                         ::testing::Values(Mode{"ReadOnce", Fault::Read, false},
                                           Mode{"ReadFromThenOn", Fault::Read, true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Allocations, ReliabilityFaultWalk,
                         ::testing::Values(Mode{"AllocationOnce", Fault::Allocation, false},
                                           Mode{"AllocationFromThenOn", Fault::Allocation, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReliabilityFaults : public DialogTest {};

// The reader's own buffers come from the standard library; their failure must end the load
// the same way.
TEST_F(ReliabilityFaults, LibraryBlockFailingMidReadClosesToo) {
    constexpr int kBefore = 1000;
    std::string text = "No,Name\n";
    for (int i = 0; i < kBefore; ++i)
        text += std::to_string(i) + ",N\n";
    // A line far longer than one read chunk: the reader's buffer must grow to hold it.
    text += std::string(4u * 1024 * 1024, 'x') + "\n";
    const std::string path = dir.Write("long last line.csv", text);

    struct Case {
        const char* name;
        std::size_t failFrom;
        bool loads;
    };
    const Case cases[] = {
        {"no limit", 0, true},
        {"no block of 1 MB or more", 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.boxes.clear();
        platform::testing::ClearQuitRequest();
        ArmedDuringLoad limited(
            prompts, [&] { g_newFailsFrom = c.failFrom; }, [] { g_newFailsFrom = 0; });
        platform::ScopedPrompts scope(limited);
        CLumivoDlg dlg;
        INT_PTR poolInWindow = -1;
        Run(dlg, path, [&] { poolInWindow = dlg.Pool().GetSize(); });
        if (c.loads) {
            EXPECT_TRUE(prompts.boxes.empty());
            EXPECT_EQ(poolInWindow, kBefore + 1);
            continue;
        }
        EXPECT_FALSE(m_bodyRan) << "the window ran on " << poolInWindow << " records";
        EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{IncompleteReadMessage(path)});
        EXPECT_TRUE(platform::testing::QuitRequested());
        EXPECT_EQ(dlg.Pool().GetSize(), 0);
    }
}
