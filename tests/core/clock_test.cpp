/*
 * Checks a clock that the test moves by hand. Advance carries the time forward and runs the timers
 * that fall due, Sleep carries it forward and runs none, and a ScopedClock makes the clock the one
 * behind GetTickCount and Sleep until its scope ends. Most timer tests note the time inside the
 * callback, so the lists they compare hold the moments of firing and not the ends of the Advance
 * calls. The last test installs no clock and compares GetTickCount with std::chrono::steady_clock.
 */
#include "platform/core/clock.h"
#include "platform/testing/manual_clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ManualClock;
using platform::ScopedClock;

TEST(ManualClock, TickCountAndSleepGoThroughTheInstalledClock) {
    ManualClock clock(5000);
    ScopedClock use(clock);
    EXPECT_EQ(&platform::CurrentClock(), &clock);
    EXPECT_EQ(GetTickCount(), 5000u);
    clock.Advance(250);
    EXPECT_EQ(GetTickCount(), 5250u);

    std::vector<std::pair<std::uint32_t, std::uint64_t>> sleeps;  // length, time at the call
    // The hook runs before the time moves: Sleep(100) called at 5250 is noted with 5250, and the
    // tick count reads 5350 afterwards. Sleep(0) reaches the hook too.
    clock.OnSleep([&](std::uint32_t ms) { sleeps.emplace_back(ms, clock.Now()); });
    Sleep(100);
    EXPECT_EQ(GetTickCount(), 5350u) << "Sleep advances the time at once";
    Sleep(0);
    Sleep(40);
    EXPECT_EQ(GetTickCount(), 5390u);
    EXPECT_EQ(sleeps, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{
                          {100, 5250}, {0, 5350}, {40, 5350}}));
    // Adds up the sleeps only, 100 + 0 + 40; the 250 ms from Advance are not part of it.
    EXPECT_EQ(clock.SleptTotal(), 140u);
}

TEST(ManualClock, ScopedClocksNest) {
    ManualClock outer(1000);
    ManualClock inner(9000);
    platform::Clock* const before = &platform::CurrentClock();
    {
        ScopedClock useOuter(outer);
        {
            ScopedClock useInner(inner);
            EXPECT_EQ(GetTickCount(), 9000u);
            // Reaches the innermost installed clock: inner goes to 9005, while outer keeps its
            // time and counts no sleep.
            Sleep(5);
        }
        EXPECT_EQ(&platform::CurrentClock(), &outer);
        EXPECT_EQ(GetTickCount(), 1000u);
    }
    EXPECT_EQ(&platform::CurrentClock(), before);
    EXPECT_NE(&platform::CurrentClock(), &outer);
    EXPECT_EQ(inner.Now(), 9005u);
    EXPECT_EQ(outer.SleptTotal(), 0u);
}

TEST(ManualClock, SleepRunsNoTimer) {
    ManualClock clock;
    int calls = 0;
    clock.StartTimer(100, [&] { ++calls; });
    // Ten periods go by in this sleep, yet no callback runs. A test that expects timers to fire
    // has to use Advance.
    clock.Sleep(1000);
    EXPECT_EQ(calls, 0);
}

// However Advance is split up, a 100 ms timer fires at each multiple of 100 ms.
TEST(ManualClock, PeriodicTimerFiresAtItsDueTimes) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> steps;
    };
    // Each list adds up to 1000 ms, so ten firings are due however it is split. In Thirds the
    // first step stops at 333 after three firings, and the 33 ms left over must count towards the
    // fourth.
    const std::vector<Case> cases = {
        {"OneStep", {1000}},
        {"FiftyMsSteps", std::vector<std::uint64_t>(20, 50)},
        {"JustBeforeAndAt", {99, 1, 900}},
        {"Thirds", {333, 333, 334}},
        {"WithZeroSteps", {0, 500, 0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t t0 = 7000;
        ManualClock clock(t0);
        std::vector<std::uint64_t> fired;
        const int handle = clock.StartTimer(100, [&] { fired.push_back(clock.Now()); });
        EXPECT_NE(handle, 0);
        for (std::uint64_t step : c.steps)
            clock.Advance(step);
        std::vector<std::uint64_t> expected;
        for (std::uint64_t k = 1; k <= 10; ++k)
            expected.push_back(t0 + 100 * k);
        EXPECT_EQ(fired, expected);
        EXPECT_EQ(clock.Now(), t0 + 1000);
        EXPECT_TRUE(clock.IsArmed(handle));
    }
}

TEST(ManualClock, StopInsideTheCallbackEndsTheCalls) {
    ManualClock clock(0);
    int calls = 0;
    // Declared before the callback and captured by reference, because StartTimer returns the
    // handle only after the lambda has been built.
    int handle = 0;
    handle = clock.StartTimer(100, [&] {
        if (++calls == 3)
            clock.StopTimer(handle);
    });
    // The timer ends at its third firing, at 300, but the time still runs on to 1000.
    clock.Advance(1000);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(clock.IsArmed(handle));
    EXPECT_EQ(clock.ArmedCount(), 0u);
    EXPECT_EQ(clock.Now(), 1000u);
}

TEST(ManualClock, RestartingATimerRestartsItsPeriod) {
    ManualClock clock(0);
    std::vector<std::uint64_t> fired;
    const auto record = [&] { fired.push_back(clock.Now()); };
    int handle = clock.StartTimer(100, record);
    clock.Advance(250);
    clock.StopTimer(handle);
    // The first timer fired at 100 and 200 and was halfway to 300. The new one counts from 250, so
    // it fires at 350 and 450, and those 50 ms are dropped.
    handle = clock.StartTimer(100, record);
    clock.Advance(250);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{100, 200, 350, 450}));
    EXPECT_EQ(clock.ArmedCount(), 1u);
}

TEST(ManualClock, RestartingFromInsideTheCallback) {
    ManualClock clock(0);
    std::vector<std::uint64_t> fired;
    int handle = 0;
    std::function<void()> tick = [&] {
        fired.push_back(clock.Now());
        if (fired.size() == 1) {
            clock.StopTimer(handle);
            // Started at 100 with a period of 300, so the next firings are at 400, 700 and 1000.
            // The last falls exactly on the end of the Advance and still counts.
            handle = clock.StartTimer(300, tick);
        }
    };
    handle = clock.StartTimer(100, tick);
    clock.Advance(1000);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{100, 400, 700, 1000}));
    EXPECT_EQ(clock.ArmedCount(), 1u);
}

TEST(ManualClock, TwoTimersInterleave) {
    ManualClock clock(0);
    std::vector<std::pair<char, std::uint64_t>> fired;
    clock.StartTimer(30, [&] { fired.emplace_back('a', clock.Now()); });
    clock.StartTimer(70, [&] { fired.emplace_back('b', clock.Now()); });
    clock.Advance(200);

    // Merge the two series by time; none coincide below 210.
    std::vector<std::pair<char, std::uint64_t>> expected;
    std::uint64_t a = 30;
    std::uint64_t b = 70;
    // The series give 30 to 180 in six firings and 70 and 140 in two, eight in all. Both then
    // stand at 210, so neither runs past 200 while the loop finishes the other.
    while (a <= 200 || b <= 200) {
        if (a < b) {
            expected.emplace_back('a', a);
            a += 30;
        } else {
            expected.emplace_back('b', b);
            b += 70;
        }
    }
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(fired.size(), 8u);
}

TEST(ManualClock, TimerStartedInACallbackRunsInTheSameAdvance) {
    ManualClock clock(0);
    std::vector<std::pair<char, std::uint64_t>> fired;
    bool started = false;
    clock.StartTimer(100, [&] {
        fired.emplace_back('a', clock.Now());
        if (!started) {
            started = true;
            clock.StartTimer(50, [&] { fired.emplace_back('b', clock.Now()); });
        }
    });
    // The second timer starts at 100 and is due at 150, inside this Advance. The next firing of
    // either would be at 200, past the end at 180.
    clock.Advance(180);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::uint64_t>>{{'a', 100}, {'b', 150}}));
}

TEST(ManualClock, TickCountWrapsAt32Bits) {
    // Five milliseconds before 32 bits run out, so the tick count starts at 0xFFFFFFFB. The 4 ms
    // timer fires at 0xFFFFFFFF and then, past the wrap, at 3, while Now() goes on in 64 bits.
    const std::uint64_t start = (std::uint64_t{1} << 32) - 5;
    ManualClock clock(start);
    ScopedClock use(clock);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFBu);
    std::vector<DWORD> ticks;
    clock.StartTimer(4, [&] { ticks.push_back(GetTickCount()); });
    clock.Advance(10);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(clock.Now(), start + 10);
    EXPECT_EQ(ticks, (std::vector<DWORD>{0xFFFFFFFFu, 3u}));
    // Differences of tick counts stay right across the wrap.
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - 0xFFFFFFFBu), 10u);
}

}  // namespace

// The generator is seeded from the tick count, so it must come from the system's clock,
// not from the program's start: otherwise every run started the same way draws alike.
TEST(SteadyClockTicks, CountFromTheSystemStartNotTheProgramStart) {
    // Read before the tick count, so the unsigned difference is small. A tick count behind this
    // value would wrap to a huge difference and fail the check.
    const auto systemMs =
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    const DWORD ticks = GetTickCount();
    EXPECT_LE(static_cast<std::uint32_t>(ticks - systemMs), 1000u);
}
