/*
 * Moves one draw between its states: Start and each unfinished pick lead to Spinning, a tick after
 * a stop to Holding, and the last pick to Idle.
 */
#include "draw/session.h"

#include "draw/draw.h"
#include "platform/core/crt.h"

namespace draw {

bool Session::Start(INT_PTR poolSize, std::uint32_t seed) {
    if (poolSize <= 0)
        return false;
    crt::srand(seed);
    m_poolSize = poolSize;
    m_pick = 1;
    m_stop.reset();
    m_current = FairIndex(m_poolSize);
    m_state = State::Spinning;
    return true;
}

std::optional<Session::Shown> Session::Tick() {
    if (m_state != State::Spinning)
        return std::nullopt;
    // Checked before a new record is drawn, so the winner is the one drawn last.
    if (m_stop) {
        m_state = State::Holding;
        return Shown{*m_stop, true};
    }
    m_current = FairIndex(m_poolSize);
    return Shown{*m_current, false};
}

void Session::Stop() {
    // Outside a draw and between picks nothing is current; while a pick is held the
    // current record is the winner already fixed.
    m_stop = m_current;
}

Session::Next Session::FinishPick(std::uint32_t count) {
    EndPick();
    --m_poolSize;
    // With 3 winners asked for and a pool of 2, the second pick empties the pool and, as 2 < 3,
    // returns PoolRanOut.
    if (m_pick < count && m_poolSize > 0) {
        ++m_pick;
        m_state = State::Spinning;
        return Next::AnotherPick;
    }
    m_state = State::Idle;
    return m_pick < count ? Next::PoolRanOut : Next::Done;
}

bool Session::DropPick() {
    if (m_state != State::Holding)
        return false;
    // Pool size and pick number stay, so the same pick spins again.
    EndPick();
    m_state = State::Spinning;
    return true;
}

void Session::EndPick() {
    m_stop.reset();
    m_current.reset();
}

}  // namespace draw
