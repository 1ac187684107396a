#include "platform/core/alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/testing/faults.h"
#include "test_support.h"

namespace {

struct Taken {
    unsigned char* at;
    std::size_t bytes;
};

// Fills every block with a pattern of its own, then checks them all: blocks that overlap,
// or a span reused too early, would show as another block's bytes.
void ExpectEveryBlockKeepsItsBytes(const std::vector<Taken>& taken) {
    for (std::size_t i = 0; i < taken.size(); ++i)
        std::memset(taken[i].at, static_cast<int>(i % 251), taken[i].bytes);
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t b = 0; b < taken[i].bytes; ++b)
            ASSERT_EQ(taken[i].at[b], i % 251) << "block " << i << " byte " << b;
}

// Sizes across the span boundary and past the packed limit, freed in three orders: the
// spans all go back once their last block does, whatever the order.
TEST(PackedBlocks, BlocksStayApartAndTheSpansGoBackWithTheLast) {
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t bytes;
        int order;  // 0 in turn, 1 last first, 2 odd ones first
    };
    const std::vector<Case> cases = {
        {"ManySmallInTurn", 100'000, 40, 0},
        {"ManySmallLastFirst", 100'000, 44, 1},
        {"MixedOddFirst", 3'000, 1'500, 2},
        {"AtTheLimit", 100, platform::kMaxPackedBytes, 0},
        {"PastTheLimitFromTheHeap", 10, platform::kMaxPackedBytes + 1, 1},
        {"Empty", 1'000, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t spansBefore = platform::PackedSpansInUse();
        std::vector<Taken> taken;
        // Blocks that do not start at the byte behind the one before: only where a new span
        // starts, when the packed blocks pay for no padding.
        std::size_t jumps = 0;
        std::size_t total = 0;
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::size_t bytes = c.order == 2 ? c.bytes + i % 7 : c.bytes;
            auto* at = static_cast<unsigned char*>(platform::AllocatePackedBlock(bytes));
            ASSERT_NE(at, nullptr);
            if (!taken.empty() &&
                at != taken.back().at + std::max<std::size_t>(taken.back().bytes, 1))
                ++jumps;
            total += bytes;
            taken.push_back({at, bytes});
        }
        if (c.bytes <= platform::kMaxPackedBytes) {
            EXPECT_LE(jumps, 1 + total / (std::size_t{1} << 20));
        }
        ExpectEveryBlockKeepsItsBytes(taken);
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < taken.size(); ++i)
            order.push_back(c.order == 1 ? taken.size() - 1 - i : i);
        if (c.order == 2)
            std::stable_partition(order.begin(), order.end(), [](std::size_t i) { return i % 2; });
        for (std::size_t i : order)
            platform::FreePackedBlock(taken[i].at, taken[i].bytes);
        // The span still being cut from stays until the next one replaces it.
        EXPECT_LE(platform::PackedSpansInUse(), spansBefore + 1);
    }
}

// A thread that ends its cutting gives back the pages of its span that it did not reach;
// the blocks it cut stay whole, the last one included, whatever page it ends in, and the
// span goes when they do. On POSIX systems the thread's end alone does the same. A thread
// that cuts in windows has its pages faulted in as it goes: blocks across the windows' edges,
// and one as large as a packed block can be, stay whole too.
TEST(PackedBlocks, AThreadsBlocksOutliveIt) {
    struct Way {
        const char* name;
        bool endedFirst;
        bool inWindows;
    };
    std::vector<Way> ways = {{"ended", true, false}, {"in windows, ended", true, true}};
#ifndef _WIN32
    ways.push_back({"the thread's end", false, false});
#endif
    const std::size_t spansBefore = platform::PackedSpansInUse();
    for (const Way& way : ways) {
        for (const std::size_t bytes :
             {std::size_t{1}, std::size_t{40}, std::size_t{4095}, std::size_t{4096},
              std::size_t{4097}, platform::kMaxPackedBytes}) {
            SCOPED_TRACE(std::to_string(bytes) + ", " + way.name);
            std::vector<Taken> taken;
            std::thread cutter([&] {
                if (way.inWindows)
                    platform::CutPackedInWindows(true);
                for (int i = 0; i < 300; ++i)
                    taken.push_back(
                        {static_cast<unsigned char*>(platform::AllocatePackedBlock(bytes)), bytes});
                for (std::size_t i = 0; i < taken.size(); ++i)
                    std::memset(taken[i].at, static_cast<int>(i % 251), taken[i].bytes);
                if (way.endedFirst)
                    platform::EndPackedCutting();
            });
            cutter.join();
            for (std::size_t i = 0; i < taken.size(); ++i)
                for (std::size_t b = 0; b < taken[i].bytes; ++b)
                    ASSERT_EQ(taken[i].at[b], i % 251) << "block " << i << " byte " << b;
            for (const Taken& t : taken)
                platform::FreePackedBlock(t.at, t.bytes);
            EXPECT_EQ(platform::PackedSpansInUse(), spansBefore);
        }
    }
}

// Spans made ready ahead, cut from short of them, through them and past them, and nested:
// every block keeps its bytes, and when the blocks are freed and the ahead ends no span is
// kept, the ones made ready and never reached included.
TEST(PackedBlocks, SpansAheadAreCutFromAndTheRestGoBack) {
    constexpr std::size_t kSpan = std::size_t{2} << 20;
    struct Case {
        const char* name;
        std::size_t aheadBytes;
        std::size_t cutBytes;
        std::size_t innerAheadBytes;  // a second ahead inside the first; 0 for none
        unsigned helpers;
    };
    const std::vector<Case> cases = {
        {"NothingAhead", 0, 3 * kSpan, 0, 4},
        {"LessThanASpan", kSpan / 2, kSpan, 0, 4},
        {"NoneReached", 12 * kSpan, 0, 0, 4},
        {"SomeReached", 12 * kSpan, 3 * kSpan, 0, 4},
        {"AllReachedAndPast", 4 * kSpan, 9 * kSpan, 0, 4},
        {"Nested", 6 * kSpan, 8 * kSpan, 3 * kSpan, 4},
        // A single core: no helper, and the spans come as they always did.
        {"NoHelper", 6 * kSpan, 8 * kSpan, 0, 0},
        {"OneHelper", 6 * kSpan, 8 * kSpan, 0, 1},
    };
    constexpr std::size_t kBlock = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t spansBefore = platform::PackedSpansInUse();
        std::vector<Taken> taken;
        {
            const platform::PackedSpansAhead ahead(c.aheadBytes, c.helpers);
            auto cut = [&](std::size_t bytes) {
                for (std::size_t done = 0; done < bytes; done += kBlock)
                    taken.push_back(
                        {static_cast<unsigned char*>(platform::AllocatePackedBlock(kBlock)),
                         kBlock});
            };
            cut(c.cutBytes / 2);
            if (c.innerAheadBytes != 0) {
                const platform::PackedSpansAhead inner(c.innerAheadBytes, c.helpers);
                cut(c.cutBytes / 4);
            }
            cut(c.cutBytes - c.cutBytes / 2 - (c.innerAheadBytes != 0 ? c.cutBytes / 4 : 0));
        }
        ExpectEveryBlockKeepsItsBytes(taken);
        for (const Taken& block : taken)
            platform::FreePackedBlock(block.at, block.bytes);
        EXPECT_LE(platform::PackedSpansInUse(), spansBefore + 1);
    }
}

TEST(PackedBlocks, AnInjectedFailureIsTheLayersMemoryError) {
    testsupport::FaultsOff off;
    for (std::size_t bytes : {std::size_t{16}, platform::kMaxPackedBytes + 1}) {
        SCOPED_TRACE(bytes);
        platform::faults::FailAllocationAt(1);
        EXPECT_THROW(platform::AllocatePackedBlock(bytes), CMemoryException);
        platform::faults::FailAllocationAt(0);
        void* block = platform::AllocatePackedBlock(bytes);
        EXPECT_NE(block, nullptr);
        platform::FreePackedBlock(block, bytes);
    }
}

}  // namespace

namespace {

// A block grown by small steps, as the pool grows, past the size from which it is asked for
// with room to spare and through several doublings: every step may write up to the size it
// asked for (the sanitizer build checks that the room is really there), and every byte
// written before any step is still in place.
TEST(HeapBlocks, GrowingByStepsKeepsEveryByte) {
    testsupport::FaultsOff off;
    constexpr std::size_t kStep = 8 * 1024;
    void* block = nullptr;
    std::size_t filled = 0;
    for (std::size_t bytes = kStep; bytes <= 3 * 1024 * 1024; bytes += kStep) {
        block = platform::ReallocateBlock(block, bytes);
        auto* const at = static_cast<unsigned char*>(block);
        for (; filled < bytes; ++filled)
            at[filled] = static_cast<unsigned char>(filled % 251);
    }
    const auto* const at = static_cast<const unsigned char*>(block);
    for (std::size_t b = 0; b < filled; ++b)
        ASSERT_EQ(at[b], b % 251) << "byte " << b;
    platform::FreeBlock(block);
}

}  // namespace
