// Forgetting a quit request on the Win32 backend, where the thread's queue keeps it.
#include "platform/testing/modal.h"
#include "platform/ui/win32/window.h"

namespace platform::testing {
void ClearQuitRequest() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    platform::win32::NoteQuit(0);
}
}  // namespace platform::testing
