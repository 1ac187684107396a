/*
 * The functions read back the shared record that the layer fills in, such as the help context and
 * file from CWinApp::OnHelp.
 */
#include "platform/testing/recorded.h"

#include "platform/ui/recorded.h"

namespace platform::testing {
CString RestartCommandLine() {
    return Recorded().restartCommand;
}
bool ShellManagerExists() {
    return Recorded().shellManager;
}
bool ControlContainerEnabled() {
    return Recorded().controlContainer;
}
HelpRequest LastHelpRequest() {
    return {Recorded().helpContext, Recorded().helpFile};
}
}  // namespace platform::testing
