// Push buttons: the wrapper's calls.
#include "platform/ui/controls.h"

void CButton::Click() {
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, BM_CLICK, 0, 0);
}
