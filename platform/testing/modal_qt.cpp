// Forgetting a quit request on the Qt backend, where the layer keeps it.
#include "platform/testing/modal.h"
#include "platform/ui/qt/modal_loops.h"

namespace platform::testing {
void ClearQuitRequest() {
    platform::PendingQuit() = {};
}
}  // namespace platform::testing
