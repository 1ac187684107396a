// The application object and what belongs to the whole process, on every backend.
#include "platform/core/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"
#include "platform/ui/recorded.h"

namespace {
CWinApp* g_app = nullptr;
}  // namespace

namespace platform {
void NameApplication(CWinApp& app, const CString& exeBaseName, const CString& helpFilePath) {
    app.m_pszExeName = exeBaseName;
    if (app.m_pszAppName.IsEmpty())
        app.m_pszAppName = app.m_pszExeName;
    app.m_pszHelpFilePath = helpFilePath;
}

int RunApplicationObject(CWinApp& app) {
    // Run's result is the exit code when Run returns. ExitInstance is called here only when
    // InitInstance returned FALSE or a CException escaped; exceptions of other types pass through.
    try {
        if (app.InitInstance())
            return app.Run();
    } catch (const CException& e) {
        ReportException(e);
    }
    return app.ExitInstance();
}
}  // namespace platform

CWinApp* AfxGetApp() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char16_t* appName) {
    if (appName != nullptr)
        m_pszAppName = CString(appName);
    g_app = this;
}

CWinApp::~CWinApp() {
    // An object constructed later has taken g_app over, and destroying an older one must not clear
    // that.
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance() {
    return platform::QuitCode();
}

void CWinApp::SetRegistryKey(const char16_t* key) {
    m_pszRegistryKey = CString(key);
    // Copied as it stands now, so when the constructor was given no name, NameApplication has to
    // run first.
    m_pszProfileName = m_pszAppName;
}

void CWinApp::OnHelp() {
    // The context names the dialog that has the focus.
    DWORD context = 0x20000;
    // The template id is added to the base: id 102 gives 0x20066. With no active dialog the
    // context is still the base, and the main window's id is used if that window is a dialog.
    if (CDialog* dialog = platform::ActiveDialog())
        context += dialog->GetTemplateId();
    if (context == 0x20000)
        if (auto* main = dynamic_cast<CDialog*>(m_pMainWnd))
            context += main->GetTemplateId();
    // Recorded before the box opens, so code running while it is open already sees this request.
    platform::Recorded().helpContext = context;
    platform::Recorded().helpFile = m_pszHelpFilePath;
    // There is no help engine here: the request always fails.
    AfxMessageBox(platform::LoadString(platform::IDS_FAILED_TO_LAUNCH_HELP));
}

void AfxEnableControlContainer(void*) {
    platform::Recorded().controlContainer = true;
}

CShellManager::CShellManager() {
    platform::Recorded().shellManager = true;
}
CShellManager::~CShellManager() {
    platform::Recorded().shellManager = false;
}
