// What a handler throws ends at the window procedure: unwinding through the system's own
// frames is undefined on Windows, so nothing may leave a procedure the system calls.
#include <new>

#include "platform/core/exceptions.h"
#include "platform/ui/backend.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {

void ReportEscaped() noexcept {
    try {
        try {
            throw;
        } catch (const CException& e) {
            ReportException(e);
        } catch (const std::bad_alloc&) {
            ReportException(CMemoryException());
        } catch (...) {
            // A fault of no kind the layer knows: told as the layer's own fault of a
            // handler given what it cannot take, with the stop icon, and the program goes on.
            ReportException(CInvalidArgException());
        }
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be said.
    }
}

}  // namespace platform::win32
