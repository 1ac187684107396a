#pragma once
// What the backend-free parts of the layer ask of the window backend. Private to the layer.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/prompts.h"
#include "platform/ui/wnd.h"

namespace platform {
// Shows an exception that escaped a handler, as the message loop does.
void ReportException(const CException& e);
// The dialog that is the active window, or null.
CDialog* ActiveDialog();
// The code of the last quit request.
int QuitCode();
// The system's own message box and file dialog.
Prompts& SystemPrompts();
// The window a message box over the main window is owned by: the innermost modal window
// running over it (the About box, say), else the main window itself. A box owned by a
// window beneath gives that window its input back when it closes.
HWND ModalOwner(HWND main);
// The program's icon and bitmap bytes, as registered; null when there is none.
struct BinaryResource {
    const unsigned char* bytes;
    std::size_t size;
};
const BinaryResource* FindBinaryResource(ResourceKind kind, UINT id);
// The backends' start-up, in the same steps: the application takes its executable's base
// name (and that as its name when it has none of its own) and the help file beside it...
void NameApplication(CWinApp& app, const CString& exeBaseName, const CString& helpFilePath);
// ...and runs: InitInstance, then Run; a layer's exception that leaves either is reported.
// The exit code.
int RunApplicationObject(CWinApp& app);
// Selects the whole text of an edit control, as a failed validation leaves it.
void SelectAllText(CWnd& edit);

// A quit request waits for the next modal loop to meet it.
bool QuitPending();
// The window still exists: an owner that has gone owns nothing.
bool WindowExists(HWND hWnd);
// The command Enter gives, from a DM_GETDEFID answer: the dialog's default id, else IDOK.
int EnterCommand(LRESULT defId);

// One dialog's window through its modal run (the run itself is CDialog::DoModal, the same
// on every backend), in this order: Create, ShowCentred, RunLoop, Destroy.
class ModalWindow {
  public:
    virtual ~ModalWindow() = default;
    // Makes the window from the template, hidden and owned by owner (none when null), with
    // its controls, their commands, tab order and buddies, attaches the dialog and has it
    // initialised (WM_INITDIALOG). False when the window could not be made.
    virtual bool Create(const DialogTemplate& dialogTemplate, CWnd* owner) = 0;
    // Centres the window over its owner, or on the screen, and shows it active.
    virtual void ShowCentred() = 0;
    // Handles messages until the dialog has ended or a quit request comes; the quit request
    // is passed on to the loop around. One already waiting ends the loop at once.
    virtual void RunLoop(const bool& ended) = 0;
    // EndDialog's part: the loop ends once the handler now running returns.
    virtual void EndLoop() = 0;
    // Hides and destroys the window; the owner takes its input and the activation back.
    // Nothing once done.
    virtual void Destroy() = 0;
};
std::unique_ptr<ModalWindow> MakeModalWindow(CDialog& dialog);
// EndDialog has been called in the dialog's current modal run.
bool ModalRunEnded(const CDialog& dialog);

// A window's timers: id -> the clock's handle. Arming an armed id restarts it; every expiry
// calls tick. The id, or 0 when the clock could not arm it.
using WindowTimers = std::map<UINT_PTR, int>;
UINT_PTR ArmTimer(WindowTimers& timers, UINT_PTR id, UINT elapseMs, std::function<void()> tick);
BOOL DisarmTimer(WindowTimers& timers, UINT_PTR id);
void DisarmTimers(WindowTimers& timers);
}  // namespace platform
