#pragma once
// The application object and start-up.
//
// The one CWinApp object registers itself at construction. The layer's entry creates the
// toolkit application, names the application after the executable file, calls
// InitInstance, enters Run only when it returns TRUE, and ends the process with
// ExitInstance's result.
#include "platform/core/cstring.h"
#include "platform/ui/msgmap.h"
#include "platform/ui/wnd.h"

class CWinApp : public CCmdTarget {
  public:
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;

    // Base initialisation: restart registration with the desktop's session management.
    virtual BOOL InitInstance();
    virtual int Run();
    // Saves nothing; returns the code of the last quit request.
    virtual int ExitInstance();

    // Records the profile root; nothing is read or written there.
    void SetRegistryKey(const char16_t* key);
    // F1: the help request for the dialog that has the focus. There is no help engine
    // here, so it fails and says "Failed to launch help."
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    CString m_pszAppName;
    CString m_pszExeName;
    CString m_pszHelpFilePath;
    CString m_pszRegistryKey;
    CString m_pszProfileName;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Ends the innermost modal loop, and every loop around it, as soon as it runs.
#ifndef _WIN32
// (On Windows the system's own.)
void PostQuitMessage(int exitCode);

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
// The layer's controls always exist; this only checks its argument.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
#endif
// There are no embedded controls here; the default manager is recorded only.
void AfxEnableControlContainer(void* manager = nullptr);

// The process's shell manager exists while an object of this class does.
class CShellManager {
  public:
    CShellManager();
    ~CShellManager();
    CShellManager(const CShellManager&) = delete;
    CShellManager& operator=(const CShellManager&) = delete;
};

namespace platform {
// Makes the system clock's timers run on the toolkit's event loop. Every program that
// uses windows gets it as its toolkit application object is made; one that only wants
// timers calls it after making that object.
void InstallToolkitClock();
// The layer's entry, for the executable's main. The toolkit sees only the program's name;
// the arguments change nothing but the restart command.
int RunApplication(int argc, char** argv);
}  // namespace platform
