// What a dialog does on every backend: its commands and the data exchange around them.
#include <map>

#include "platform/core/exceptions.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    // Validation comes first: when UpdateData returns FALSE the dialog is not ended and the user
    // can correct the input.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    // Raised for the whole exchange so that NotificationsLocked reports it; nested exchanges add
    // up, and Unlock also runs when an exception other than CUserException passes through.
    ++m_lockNotify;
    struct Unlock {
        int& n;
        ~Unlock() { --n; }
    } unlock{m_lockNotify};
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

namespace platform {
namespace {
std::map<UINT, const DialogTemplate*>& Templates() {
    static std::map<UINT, const DialogTemplate*> templates;
    return templates;
}
}  // namespace

// Unpacks a DM_GETDEFID answer. MAKEWPARAM(7, DC_HASDEFID) gives 7, while 0 lacks the marker in
// its high word and gives IDOK.
int EnterCommand(LRESULT defId) {
    return HIWORD(defId) == DC_HASDEFID ? static_cast<int>(LOWORD(defId)) : IDOK;
}

void RegisterDialogTemplate(UINT id, const DialogTemplate* dialogTemplate) {
    Templates()[id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    auto it = Templates().find(id);
    // Null for an id never registered, so callers must check.
    return it == Templates().end() ? nullptr : it->second;
}

}  // namespace platform
