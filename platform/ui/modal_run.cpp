// A dialog's modal run, the same on every backend: its window made from the template and
// initialised while hidden, then centred and shown, its loop run until the dialog ends or a
// quit request comes, and the window destroyed. The backend's ModalWindow does each step.
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

struct CDialog::ModalState {
    std::unique_ptr<platform::ModalWindow> window;
    int result = -1;
    bool ended = false;
};

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// A run that unwinds takes its window along (see ModalWindow::Destroy).
CDialog::~CDialog() = default;

CWnd* CDialog::OwnerOfRun() const {
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (owner == this || owner == nullptr || !platform::WindowExists(owner->m_hWnd))
        return nullptr;
    return owner;
}

INT_PTR CDialog::DoModal() {
    if (m_modal)
        return -1;
    // However the run ends, an ended main window is the main window no more: nothing is
    // owned by it, nothing is sent to it.
    struct Ended {
        CDialog& dialog;
        ~Ended() {
            dialog.m_modal.reset();
            if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == &dialog)
                app->m_pMainWnd = nullptr;
        }
    } ended{*this};
    const DialogTemplate* t = platform::FindDialogTemplate(m_nIDTemplate);
    if (t == nullptr)
        return -1;
    m_modal = std::make_unique<ModalState>();
    m_modal->window = platform::MakeModalWindow(*this);
    platform::ModalWindow& window = *m_modal->window;
    if (!window.Create(*t, OwnerOfRun()))
        return -1;
    // Ended while it was initialised: no loop. A quit request already waiting ends the loop
    // as soon as it runs, and the window is never shown. Not ended, the result stays -1.
    if (!m_modal->ended) {
        if (!platform::QuitPending())
            window.ShowCentred();
        window.RunLoop(m_modal->ended);
    }
    window.Destroy();
    return m_modal->result;
}

void CDialog::EndDialog(int result) {
    if (!m_modal)
        return;
    m_modal->result = result;
    m_modal->ended = true;
    if (m_modal->window)
        m_modal->window->EndLoop();
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    // Commands no window takes go on to the application object.
    LRESULT result = 0;
    if (CWinApp* app = AfxGetApp();
        message == WM_COMMAND && app && app->DispatchToMap(message, wParam, lParam, result))
        return result;
    return BackendDefault(message, wParam, lParam);
}

namespace platform {
bool ModalRunEnded(const CDialog& dialog) {
    return dialog.m_modal && dialog.m_modal->ended;
}
}  // namespace platform
