// Dialogs from the program's templates, made by the system's dialog manager and run modally.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/gdi.h"
#include "platform/ui/win32/accessible.h"
#include "platform/ui/win32/window.h"

using platform::win32::Dispatch;
using platform::win32::Info;

namespace {

// An extended dialog template in memory, as the dialog manager reads it.
class TemplateWriter {
  public:
    void Word(unsigned value) { m_words.push_back(static_cast<WORD>(value)); }
    void Dword(DWORD value) {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    void Text(const char16_t* text) {
        for (; text && *text; ++text)
            Word(*text);
        Word(0);
    }
    void AlignToDword() {
        if (m_words.size() % 2 != 0)
            Word(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

  private:
    std::vector<WORD> m_words;
};

TemplateWriter Build(const DialogTemplate& t, bool withControls) {
    TemplateWriter w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(0);
    w.Dword(t.exStyle);
    // Shown only once it is initialised and centred.
    w.Dword(t.style & ~WS_VISIBLE);
    w.Word(withControls ? static_cast<unsigned>(t.controls.size()) : 0);
    for (int v : {t.x, t.y, t.cx, t.cy})
        w.Word(static_cast<unsigned>(static_cast<short>(v)));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(t.caption);
    if (t.style & DS_SETFONT) {
        w.Word(static_cast<unsigned>(t.pointSize));
        w.Word(static_cast<unsigned>(t.weight));
        w.Word((t.italic ? 1u : 0u) | static_cast<unsigned>(t.charset & 0xFF) << 8);
        w.Text(t.fontFace ? t.fontFace : u"MS Shell Dlg");
    }
    if (!withControls)
        return w;
    for (const DialogControlTemplate& c : t.controls) {
        w.AlignToDword();
        w.Dword(0);
        w.Dword(c.exStyle);
        w.Dword(c.style);
        for (int v : {c.x, c.y, c.cx, c.cy})
            w.Word(static_cast<unsigned>(static_cast<short>(v)));
        w.Dword(static_cast<DWORD>(c.id));
        w.Text(c.windowClass);
        // An icon static gets its icon from the program's resources once it exists.
        w.Text(c.iconId != 0 ? u"" : c.text);
        w.Word(0);
    }
    return w;
}

INT_PTR CALLBACK EmptyDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

void SetTemplateIcons(HWND dialog, const DialogTemplate& t) {
    HWND child = ::GetWindow(dialog, GW_CHILD);
    for (const DialogControlTemplate& c : t.controls) {
        if (child == nullptr)
            break;
        if (c.iconId != 0)
            ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(c.iconId)), 0);
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
}

// Attaches the dialog, whose window procedure takes every message into its map from then.
INT_PTR InitialiseDialog(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    auto& info = Info(hWnd);
    info.dialog = hWnd;
    dialog->Attach(hWnd);
    info.handler = dialog;
    info.systemProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&platform::win32::DialogWindowProc)));
    if (const DialogTemplate* t = platform::FindDialogTemplate(dialog->GetTemplateId()))
        SetTemplateIcons(hWnd, *t);
    platform::win32::ServeNumberFields(hWnd);
    return static_cast<INT_PTR>(Dispatch(hWnd, WM_INITDIALOG, wParam, 0));
}

// The dialog manager calls this; once the dialog is attached, this only answers "not
// handled".
INT_PTR CALLBACK ModalDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    try {
        return InitialiseDialog(hWnd, wParam, lParam);
    } catch (...) {
        platform::win32::ReportEscaped();
    }
    return FALSE;
}

// The template may mark several push buttons as default; only the one Enter presses looks so:
// the focused push button, else the dialog's default.
void ShowDefaultButton(HWND dialog) {
    const HWND focus = ::GetFocus();
    const bool onButton =
        focus != nullptr && ::GetParent(focus) == dialog &&
        (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    const int defId = platform::EnterCommand(::SendMessageW(dialog, DM_GETDEFID, 0, 0));
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LRESULT code = ::SendMessageW(child, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        const bool isDefault = onButton ? child == focus : ::GetDlgCtrlID(child) == defId;
        ::SendMessageW(child, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void Centre(HWND hWnd, HWND owner) {
    RECT window{};
    ::GetWindowRect(hWnd, &window);
    RECT area{};
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        ::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Never with the caption above the screen's top, where it could not be dragged back.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
        x = std::max<int>(x, monitor.rcWork.left);
        y = std::max<int>(y, monitor.rcWork.top);
    }
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

namespace platform::win32 {
bool NotificationLockedOut(const CWnd* handler, UINT message, LPARAM lParam) {
    const auto* dialog = dynamic_cast<const CDialog*>(handler);
    if (dialog == nullptr || !dialog->NotificationsLocked())
        return false;
    // A command from a control carries the control's window; a menu's or the program's
    // own has none.
    return (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY;
}
}  // namespace platform::win32

namespace platform {
BaseUnits DialogBaseUnits(const DialogTemplate& dialogTemplate) {
    DialogTemplate bare = dialogTemplate;
    bare.style &= ~(WS_VISIBLE | WS_CHILD);
    const TemplateWriter w = Build(bare, false);
    const HWND probe = ::CreateDialogIndirectParamW(win32::ModuleInstance(), w.Get(), nullptr,
                                                    &EmptyDialogProc, 0);
    RECT units{0, 0, 4, 8};
    if (probe != nullptr) {
        ::MapDialogRect(probe, &units);
        ::DestroyWindow(probe);
    }
    return BaseUnits{static_cast<int>(units.right), static_cast<int>(units.bottom)};
}

}  // namespace platform

namespace platform {
namespace {

// The dialog's window, made by the system's dialog manager, which also initialises it and
// puts the focus on its first control, and the thread's own modal loop.
class SystemModalWindow : public ModalWindow {
  public:
    explicit SystemModalWindow(CDialog& dialog) : m_dialog(dialog) {}
    ~SystemModalWindow() override { Destroy(); }
    bool Create(const DialogTemplate& t, CWnd* owner) override;
    void ShowCentred() override;
    void RunLoop(const bool& ended) override;
    void EndLoop() override {}  // the loop looks after every message
    void Destroy() override;

  private:
    CDialog& m_dialog;
    HWND m_owner = nullptr;
    HWND m_hWnd = nullptr;
    bool m_ownerDisabled = false;
};

bool SystemModalWindow::Create(const DialogTemplate& t, CWnd* owner) {
    m_owner = owner ? owner->m_hWnd : nullptr;
    // The owner takes no input while the dialog runs, as with every modal dialog.
    m_ownerDisabled = m_owner != nullptr && ::IsWindowEnabled(m_owner);
    if (m_ownerDisabled)
        ::EnableWindow(m_owner, FALSE);
    // The executable's own template where it carries one, as the system loads a dialog.
    const std::vector<WORD> carried = win32::ModuleDialogTemplate(m_dialog.GetTemplateId());
    const TemplateWriter w = Build(t, true);
    const DLGTEMPLATE* bytes =
        carried.empty() ? w.Get() : reinterpret_cast<const DLGTEMPLATE*>(carried.data());
    m_hWnd = ::CreateDialogIndirectParamW(win32::ModuleInstance(), bytes, m_owner, &ModalDialogProc,
                                          reinterpret_cast<LPARAM>(&m_dialog));
    if (m_hWnd == nullptr) {
        Destroy();
        return false;
    }
    ShowDefaultButton(m_hWnd);
    return true;
}

void SystemModalWindow::ShowCentred() {
    Centre(m_hWnd, m_owner);
    ::ShowWindow(m_hWnd, SW_SHOW);
}

// A quit request ends this loop and, passed on, every loop around it.
void SystemModalWindow::RunLoop(const bool& ended) {
    while (!ended) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            win32::NoteQuit(static_cast<int>(msg.wParam));
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got == -1)
            return;
        if (!::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

void SystemModalWindow::Destroy() {
    // The owner first, so that the system gives it the activation back.
    if (std::exchange(m_ownerDisabled, false))
        ::EnableWindow(m_owner, TRUE);
    if (m_hWnd != nullptr)
        ::DestroyWindow(std::exchange(m_hWnd, nullptr));
}

}  // namespace

std::unique_ptr<ModalWindow> MakeModalWindow(CDialog& dialog) {
    return std::make_unique<SystemModalWindow>(dialog);
}

}  // namespace platform

void CDialog::SetDefID(UINT id) {
    m_defId = id;
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const {
    if (m_hWnd != nullptr)
        return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0));
    return m_defId != 0 ? static_cast<DWORD>(MAKEWPARAM(m_defId, DC_HASDEFID)) : 0;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr && control->m_hWnd != nullptr && m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// The system's dialog manager does the rest.
LRESULT CDialog::BackendDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}
