#pragma once
// One draw without a window: which record each tick puts on show, what a stop fixes, and
// what follows a finished pick. The window owns a session and does the rest: it arms the
// timer, shows the texts, holds the winner on screen, adds the row, removes the record from
// the pool and says what happened.
//
// A pick spins until a stop fixes the record on show; the next tick then hands that record
// over as the winner and the session holds it (ticks and stops do nothing) until the window
// has finished the pick or dropped it.
#include <cstdint>
#include <optional>

#include "platform/core/types.h"

namespace draw {

class Session {
  public:
    enum class State { Idle, Spinning, Holding };
    // What follows a finished pick.
    enum class Next { AnotherPick, Done, PoolRanOut };

    // What a tick puts on show: a spinning record, or the winner that a stop fixed.
    struct Shown {
        INT_PTR index;
        bool winner;
    };

    // A new draw from a pool of poolSize records: seeds the run-time generator and draws the
    // start's own record, which a stop can fix before the first tick shows it. Whatever was
    // going on is dropped. An empty pool starts nothing (false).
    bool Start(INT_PTR poolSize, std::uint32_t seed);

    // While spinning: a new record, or the fixed winner, after which the pick is held.
    // Nothing while idle or holding.
    std::optional<Shown> Tick();

    // Fixes the record drawn last, for the next tick to hand over. Outside a draw, and from
    // the end of a pick until the next tick, there is none: the record that moved into the
    // winner's place is not the one anybody saw. While a pick is held its winner stays.
    void Stop();

    // The held winner has left the pool (only while a pick is held). The count is the number
    // of winners asked for as it stands now.
    Next FinishPick(std::uint32_t count);

    // The held pick failed: it ends without a winner and the spin goes on. False when no
    // pick was held (a new draw had taken over meanwhile).
    bool DropPick();

    State GetState() const { return m_state; }
    bool IsDrawing() const { return m_state != State::Idle; }
    bool IsHolding() const { return m_state == State::Holding; }
    // 1-based number of the pick under way, or of the last one once the draw has ended.
    std::uint32_t Pick() const { return m_pick; }

  private:
    void EndPick();

    State m_state = State::Idle;
    INT_PTR m_poolSize = 0;
    std::uint32_t m_pick = 0;
    // The record drawn last in this pick: what a stop fixes. None outside a draw and from the
    // end of a pick until the next tick.
    std::optional<INT_PTR> m_current;
    std::optional<INT_PTR> m_stop;
};

}  // namespace draw
