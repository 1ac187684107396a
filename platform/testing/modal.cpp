// A modal run as tests look at it, the same on every backend.
#include "platform/testing/modal.h"

#include "platform/ui/backend.h"

namespace platform::testing {
bool QuitRequested() {
    return platform::QuitPending();
}

bool EndRequested(const CDialog& dialog) {
    return platform::ModalRunEnded(dialog);
}
}  // namespace platform::testing
