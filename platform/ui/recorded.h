#pragma once
// What the layer records of the program's requests and does nothing more with here: the
// restart command given to session management, the shell manager's life, the control
// container, the last help request. Private to the layer; tests read it through
// platform/testing/recorded.h.
#include "platform/core/cstring.h"
#include "platform/core/types.h"

namespace platform {
struct RecordedRequests {
    // The program, its arguments, the restart switch and a fresh identifier.
    CString restartCommand;
    bool shellManager = false;  // while a CShellManager exists
    bool controlContainer = false;
    DWORD helpContext = 0;
    CString helpFile;
};
RecordedRequests& Recorded();
}  // namespace platform
