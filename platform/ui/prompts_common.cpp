// Message boxes and the file dialog: what every backend shares.
#include "platform/ui/prompts.h"

#include "platform/core/exceptions.h"
#include "platform/core/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"

namespace {
// Null while no scope is active; the system's prompts then answer. Not owned.
Prompts* g_prompts = nullptr;
}  // namespace

namespace platform {
// Both boxes name their icon, so AfxMessageBox adds none.
void ReportException(const CException& e) {
    switch (e.GetReport()) {
        case CException::Report::Silent:
            return;
        case CException::Report::Exclamation:
            AfxMessageBox(e.GetErrorMessage(), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            return;
        case CException::Report::Stop:
            AfxMessageBox(e.GetErrorMessage(), MB_ICONSTOP);
            return;
    }
}

Prompts& CurrentPrompts() {
    return g_prompts ? *g_prompts : SystemPrompts();
}
// Scopes nest: each puts back what it found, so they must end in reverse order. The prompts given
// must outlive the scope.
ScopedPrompts::ScopedPrompts(Prompts& prompts) : m_previous(g_prompts) {
    g_prompts = &prompts;
}
ScopedPrompts::~ScopedPrompts() {
    g_prompts = m_previous;
}
}  // namespace platform

int AfxMessageBox(const CString& text, UINT type, UINT) {
    // Types 0 and 1 are MB_OK and MB_OKCANCEL: either gets the exclamation icon if it names none,
    // while MB_YESNO (4) stays without.
    if ((type & MB_ICONMASK) == 0 && (type & 0x0F) <= 1)
        type |= MB_ICONEXCLAMATION;
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    // Without an application object the caption is empty; without a main window the box has no
    // owner.
    MessageBoxRequest request{app ? app->m_pszAppName : CString(), text, type,
                              main ? platform::ModalOwner(main->m_hWnd) : nullptr};
    return platform::CurrentPrompts().MessageBox(request);
}

CFileDialog::CFileDialog(BOOL openFileDialog, const CString& defaultExtension,
                         const CString& fileName, DWORD flags, const CString& filter, CWnd* parent)
    : m_request{openFileDialog != FALSE, defaultExtension, fileName, filter, flags, nullptr},
      m_parent(parent) {}

INT_PTR CFileDialog::DoModal() {
    CWnd* owner = m_parent ? m_parent : AfxGetMainWnd();
    // Looked up at each run, as the main window may have changed since construction.
    m_request.owner = owner ? owner->m_hWnd : nullptr;
    CString path;
    // The path goes to a local first, so a cancelled run keeps the one chosen before.
    if (!platform::CurrentPrompts().ChooseFile(m_request, path))
        return IDCANCEL;
    m_path = path;
    return IDOK;
}
