#include "app/lumivo_app.h"

#include <memory>

#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

BEGIN_MESSAGE_MAP(CLumivoApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLumivoApp::CLumivoApp() : CWinApp(nullptr) {
    // The program's texts are in place before the layer's entry, which may need them to say
    // that no display can be opened.
    ui::RegisterResources();
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CLumivoApp::~CLumivoApp() = default;

BOOL CLumivoApp::InitInstance() {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();
    SetRegistryKey(u"Local AppWizard-Generated Applications");

    CLumivoDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    shellManager.reset();
    return FALSE;
}
