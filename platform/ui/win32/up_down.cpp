// The up-down control: the wrapper's calls, each the control's own message.
#include "platform/ui/controls.h"
#include "platform/ui/win32/window.h"

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    const auto previous = reinterpret_cast<HWND>(::SendMessageW(
        m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0));
    return platform::win32::WrapperOf(previous);
}

// UDM_SETRANGE reads the maximum from the low word, which MAKELPARAM takes first, so upper goes
// before lower.
void CSpinButtonCtrl::SetRange(short lower, short upper) {
    ::SendMessageW(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    // Both get a value even when the message fills neither, as with a null m_hWnd.
    lower = upper = 0;
    ::SendMessageW(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                   reinterpret_cast<LPARAM>(&upper));
}
