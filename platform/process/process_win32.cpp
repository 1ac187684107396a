#include "platform/process/process.h"

#include "platform/core/windows_system.h"

namespace platform {

void PrepareProcess() {
    // A crash ends the process without the system's error dialog or a report written.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Libraries load from the system's folders, never from the working folder.
    ::SetDllDirectoryW(L"");
}

}  // namespace platform
