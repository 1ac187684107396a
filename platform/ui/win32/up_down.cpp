// The up-down control: the wrapper's calls, each the control's own message.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/controls.h"
#include "platform/ui/win32/window.h"

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    const auto previous = reinterpret_cast<HWND>(::SendMessageW(
        m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0));
    return platform::win32::WrapperOf(previous);
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    return platform::win32::WrapperOf(
        reinterpret_cast<HWND>(::SendMessageW(m_hWnd, UDM_GETBUDDY, 0, 0)));
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    ::SendMessageW(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    ::SendMessageW(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    lower = upper = 0;
    ::SendMessageW(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                   reinterpret_cast<LPARAM>(&upper));
}

void CSpinButtonCtrl::Step(int delta) {
    // A click on the arrow: the control steps itself, wrap, range and buddy text included.
    if (m_hWnd == nullptr || delta == 0)
        return;
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    const int x = area.right / 2;
    const int y = delta > 0 ? area.bottom / 4 : area.bottom * 3 / 4;
    for (int i = 0; i < std::abs(delta); ++i) {
        ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
}
