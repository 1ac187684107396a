// The draw's rules without a window: each case is a sequence of events (start, tick, stop,
// finishing or dropping a pick) with what each must give and where the draw then stands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/session.h"
#include "platform/core/crt.h"

namespace {

using draw::Session;
using State = Session::State;
using Next = Session::Next;

enum class Do { Start, Tick, Stop, Finish, Drop };
enum class Seen { Nothing, NewDraw, Winner };

struct Step {
    Do what;
    State after;
    INT_PTR pool = 0;           // Start: the pool's size
    std::uint32_t count = 0;    // Finish: the winners asked for
    Seen seen = Seen::Nothing;  // Tick
    int draw = -1;              // Tick, Winner: the draw of the case that won, 0 the first
    bool result = true;         // Start, Drop
    Next next = Next::Done;     // Finish
    std::uint32_t pick = 0;     // the pick under way afterwards; 0: not checked
};

Step Start(INT_PTR pool) {
    return {Do::Start, State::Spinning, pool, 0, Seen::Nothing, -1, true, Next::Done, 1};
}
Step StartRefused(INT_PTR pool, State stays) {
    return {Do::Start, stays, pool, 0, Seen::Nothing, -1, false};
}
// A tick that draws a new record for the readout.
Step Spin() {
    return {Do::Tick, State::Spinning, 0, 0, Seen::NewDraw};
}
// A tick that hands over the winner: the record of the case's draw number `draw`.
Step Win(int draw) {
    return {Do::Tick, State::Holding, 0, 0, Seen::Winner, draw};
}
Step Quiet(State stays) {
    return {Do::Tick, stays};
}
Step Stop(State stays = State::Spinning) {
    return {Do::Stop, stays};
}
Step Finish(std::uint32_t count, Next next, std::uint32_t pick) {
    const State after = next == Next::AnotherPick ? State::Spinning : State::Idle;
    return {Do::Finish, after, 0, count, Seen::Nothing, -1, true, next, pick};
}
Step Drop(bool dropped, State after) {
    return {Do::Drop, after, 0, 0, Seen::Nothing, -1, dropped};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The indices that the run-time generator gives, in order, for every start and every
// spinning tick of the case (a start seeds it afresh), at the pool's size at that moment
// (one record fewer after every finished pick). Nothing else may take a number from it.
std::vector<INT_PTR> ExpectedDraws(const std::vector<Step>& steps, std::uint32_t seed) {
    std::vector<INT_PTR> draws;
    INT_PTR size = 0;
    for (const Step& s : steps) {
        if (s.what == Do::Start && s.result) {
            crt::srand(seed);
            size = s.pool;
            draws.push_back(draw::FairIndex(size));
        } else if (s.what == Do::Tick && s.seen == Seen::NewDraw) {
            draws.push_back(draw::FairIndex(size));
        } else if (s.what == Do::Finish) {
            --size;
        }
    }
    return draws;
}

// Runs one event on the session and checks what it gave; `next` counts the draws seen.
void Play(Session& session, const Step& s, const std::vector<INT_PTR>& draws, std::size_t& next,
          std::uint32_t seed) {
    switch (s.what) {
        case Do::Start:
            EXPECT_EQ(session.Start(s.pool, seed), s.result);
            if (s.result)
                ++next;  // the start's own draw
            break;
        case Do::Tick: {
            const std::optional<Session::Shown> shown = session.Tick();
            ASSERT_EQ(shown.has_value(), s.seen != Seen::Nothing) << "whether the tick shows";
            if (!shown)
                break;
            EXPECT_EQ(shown->winner, s.seen == Seen::Winner);
            const std::size_t which =
                s.seen == Seen::Winner ? static_cast<std::size_t>(s.draw) : next++;
            ASSERT_LT(which, draws.size());
            EXPECT_EQ(shown->index, draws[which]) << "draw " << which;
            break;
        }
        case Do::Stop:
            session.Stop();
            break;
        case Do::Finish:
            EXPECT_EQ(session.FinishPick(s.count), s.next);
            break;
        case Do::Drop:
            EXPECT_EQ(session.DropPick(), s.result);
            break;
    }
    EXPECT_EQ(session.GetState(), s.after);
    EXPECT_EQ(session.IsDrawing(), s.after != State::Idle);
    if (s.pick != 0) {
        EXPECT_EQ(session.Pick(), s.pick);
    }
}

const std::vector<Case> kCases = {
    {"a stop fixes the record on show",
     {Start(1000), Spin(), Spin(), Stop(), Win(2), Finish(1, Next::Done, 1)}},
    {"a stop before the first tick fixes the start's own draw",
     {Start(1000), Stop(), Win(0), Finish(1, Next::Done, 1)}},
    {"a second stop fixes the same record",
     {Start(1000), Spin(), Stop(), Stop(), Win(1), Finish(1, Next::Done, 1)}},
    {"ticks and stops while a pick is held do nothing",
     {Start(1000), Spin(), Stop(), Win(1), Quiet(State::Holding), Stop(State::Holding),
      Quiet(State::Holding), Finish(2, Next::AnotherPick, 2), Spin(), Spin()}},
    {"a stop between two picks fixes nothing",
     {Start(1000), Spin(), Stop(), Win(1), Finish(2, Next::AnotherPick, 2), Stop(), Spin(), Stop(),
      Win(2), Finish(2, Next::Done, 2)}},
    {"three picks, each from the pool that is left",
     {Start(7), Spin(), Spin(), Stop(), Win(2), Finish(3, Next::AnotherPick, 2), Spin(), Stop(),
      Win(3), Finish(3, Next::AnotherPick, 3), Spin(), Spin(), Spin(), Stop(), Win(6),
      Finish(3, Next::Done, 3), Quiet(State::Idle)}},
    {"the pool runs out before the count",
     {Start(2), Spin(), Stop(), Win(1), Finish(3, Next::AnotherPick, 2), Spin(), Stop(), Win(2),
      Finish(3, Next::PoolRanOut, 2), Quiet(State::Idle)}},
    {"the last record drawn is the last pick: done, not ran out",
     {Start(1), Stop(), Win(0), Finish(1, Next::Done, 1)}},
    {"the count as it stands when a pick ends decides",
     {Start(1000), Spin(), Stop(), Win(1), Finish(3, Next::AnotherPick, 2), Spin(), Stop(), Win(2),
      Finish(1, Next::Done, 2)}},
    {"a dropped pick spins on, with nothing fixed",
     {Start(1000), Spin(), Stop(), Win(1), Drop(true, State::Spinning), Stop(), Spin(), Stop(),
      Win(2), Finish(1, Next::Done, 1)}},
    {"a pick is dropped only while held",
     {Drop(false, State::Idle), Start(1000), Drop(false, State::Spinning), Spin()}},
    {"ticks and stops outside a draw do nothing; the next start spins",
     {Quiet(State::Idle), Stop(State::Idle), Quiet(State::Idle), Start(1000), Spin()}},
    {"after a draw a stop fixes nothing for the next one",
     {Start(1000), Stop(), Win(0), Finish(1, Next::Done, 1), Stop(State::Idle), Start(1000),
      Spin()}},
    {"an empty pool starts nothing",
     {StartRefused(0, State::Idle), Quiet(State::Idle), Stop(State::Idle), Quiet(State::Idle)}},
    {"a start while spinning begins again and drops the stop",
     {Start(1000), Spin(), Stop(), Start(1000), Spin(), Stop(), Win(3), Finish(1, Next::Done, 1)}},
    {"a start while held takes the pick over",
     {Start(1000), Spin(), Stop(), Win(1), Start(500), Drop(false, State::Spinning), Spin()}},
    {"a start after a pick begins at pick one",
     {Start(1000), Stop(), Win(0), Finish(3, Next::AnotherPick, 2), Start(999), Stop(), Win(1),
      Finish(2, Next::AnotherPick, 2)}},
};

TEST(DrawSession, FollowsEverySequenceOfEvents) {
    for (std::uint32_t seed : {1u, 2u, 12345u, 0xDEADBEEFu}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const std::vector<INT_PTR> draws = ExpectedDraws(c.steps, seed);
            Session session;
            std::size_t next = 0;
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                Play(session, c.steps[i], draws, next, seed);
            }
        }
    }
}

}  // namespace
