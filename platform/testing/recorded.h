#pragma once
// What the layer recorded of the program's requests that nothing on screen shows.
#include "platform/core/cstring.h"
#include "platform/core/types.h"

namespace platform::testing {
// The restart command registered with session management: the program, its arguments, the
// restart switch and the identifier.
CString RestartCommandLine();
// Whether a shell manager exists now; whether the control container was ever enabled.
bool ShellManagerExists();
bool ControlContainerEnabled();
// The last help request: context and help file.
struct HelpRequest {
    DWORD context = 0;
    CString helpFile;
};
HelpRequest LastHelpRequest();
}  // namespace platform::testing
