#pragma once
// An up-down control (msctls_updown32): two arrows that step a position in a range, shown
// as a number by a buddy edit. Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "platform/ui/qt/control.h"
#include "platform/ui/winconst.h"

namespace platform {

class UpDownAdapter final : public ControlAdapter {
  public:
    UpDownAdapter(const WindowData& window, QWidget* parent);

    QWidget* Widget() const override { return m_arrows; }
    bool TakesFocus() const override { return false; }

    // Puts the arrows against the buddy's right edge (UDS_ALIGNRIGHT), the buddy narrowed by
    // their width; returns the previous buddy.
    HWND SetBuddy(HWND buddy);
    HWND Buddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Pos() const { return m_pos; }
    // One step as a click on an arrow gives it: +1 up, -1 down.
    void Step(int delta);
    // Moves to pos (kept in the range) as a step does.
    void SetPos(int pos);
    // The buddy's Up and Down keys step (UDS_ARROWKEYS); true when the key was one of them.
    bool BuddyKey(int key);

  private:
    const WindowData& m_window;
    QPointer<QWidget> m_arrows;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    HWND m_buddy = nullptr;
};

}  // namespace platform
