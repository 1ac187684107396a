// A dialog's window on the toolkit through its modal run: made hidden from its template with
// its controls, initialised, centred and shown, its own event loop, and its end.
#include "platform/ui/dialog.h"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/button.h"
#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/host.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/modal_loops.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/up_down.h"

namespace platform {
namespace {

// What wiring a control needs of the ones before it.
struct ControlChain {
    QWidget* lastTabStop = nullptr;
    WindowData* previous = nullptr;
};

class ToolkitModalWindow : public ModalWindow {
  public:
    explicit ToolkitModalWindow(CDialog& dialog) : m_dialog(dialog) {}
    ~ToolkitModalWindow() override { Destroy(); }
    bool Create(const DialogTemplate& t, CWnd* owner) override;
    void ShowCentred() override;
    void RunLoop(const bool& ended) override;
    void EndLoop() override { m_loop.exit(0); }
    void Destroy() override;

  private:
    void MakeWindow(const DialogTemplate& t, const BaseUnits& units);
    void AddControl(const DialogControlTemplate& c, const BaseUnits& units, ControlChain& chain);
    void Wire(WindowData& control, QWidget& widget, ControlChain& chain);
    void FocusFirstTabStop();
    void Centre();

    CDialog& m_dialog;
    QPointer<QWidget> m_owner;
    std::unique_ptr<WindowData> m_window;
    std::unique_ptr<DialogHost> m_host;
    QEventLoop m_loop;
};

bool ToolkitModalWindow::Create(const DialogTemplate& t, CWnd* owner) {
    m_owner = owner ? WidgetOf(owner->m_hWnd) : nullptr;
    const BaseUnits units = DialogBaseUnits(t);
    MakeWindow(t, units);
    ControlChain chain;
    for (const DialogControlTemplate& c : t.controls)
        AddControl(c, units, chain);
    LabelEdits(t.controls, m_window->children);
    // As the system's dialogs do: the first control that takes the focus gets it, unless
    // the dialog placed it itself (and said so with FALSE).
    if (Dispatch(m_window.get(), WM_INITDIALOG, 0, 0))
        FocusFirstTabStop();
    return true;
}

void ToolkitModalWindow::MakeWindow(const DialogTemplate& t, const BaseUnits& units) {
    m_window = std::make_unique<WindowData>();
    m_window->windowClass = u"#dialog";
    m_window->style = t.style;
    m_window->exStyle = t.exStyle;
    m_window->handler = &m_dialog;
    m_host = std::make_unique<DialogHost>(*m_window, m_owner);
    m_window->widget = m_host.get();
    m_dialog.m_hWnd = m_window.get();
    m_host->setFont(TemplateFont(t));
    const QRect client = ToPixels(units, t.x, t.y, t.cx, t.cy);
    m_host->setWindowTitle(t.caption ? ToQString(CString(t.caption)) : QString());
    m_host->setFixedSize(client.size());
    m_host->move(client.topLeft());
}

void ToolkitModalWindow::AddControl(const DialogControlTemplate& c, const BaseUnits& units,
                                    ControlChain& chain) {
    auto control = std::make_unique<WindowData>();
    control->windowClass = c.windowClass;
    control->id = c.id;
    control->style = c.style;
    control->exStyle = c.exStyle;
    control->parent = m_window.get();
    QWidget* widget = CreateControl(*control, c.text ? ToQString(CString(c.text)) : QString(),
                                    ToPixels(units, c.x, c.y, c.cx, c.cy), m_host.get(), c.iconId);
    WindowData& data = *control;
    m_window->children.push_back(std::move(control));
    Wire(data, *widget, chain);
}

// A control's commands, its place in the tab order and an up-down's buddy (the control
// before it, as UDS_AUTOBUDDY asks).
void ToolkitModalWindow::Wire(WindowData& control, QWidget& widget, ControlChain& chain) {
    if (auto* button = AdapterOf<ButtonAdapter>(&control)) {
        CDialog& dialog = m_dialog;
        button->OnClicked([&dialog, &control] {
            if (!dialog.NotificationsLocked())
                Dispatch(dialog.m_hWnd, WM_COMMAND,
                         MAKEWPARAM(static_cast<unsigned>(control.id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(&control));
        });
    }
    widget.installEventFilter(m_host.get());
    if (control.style & WS_TABSTOP) {
        if (chain.lastTabStop)
            QWidget::setTabOrder(chain.lastTabStop, &widget);
        chain.lastTabStop = &widget;
    }
    if (auto* updown = AdapterOf<UpDownAdapter>(&control))
        updown->SetBuddy((control.style & UDS_AUTOBUDDY) ? chain.previous : nullptr);
    chain.previous = &control;
}

void ToolkitModalWindow::FocusFirstTabStop() {
    for (const auto& child : m_window->children)
        if ((child->style & WS_TABSTOP) && child->widget && child->widget->isEnabled()) {
            child->widget->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void ToolkitModalWindow::ShowCentred() {
    // The owner takes no input meanwhile. Modality, not disabling: a disabled owner would
    // disable this window too, being its parent.
    if (m_owner)
        m_host->setWindowModality(Qt::ApplicationModal);
    if (HICON icon = m_window->iconBig ? m_window->iconBig : m_window->iconSmall)
        m_host->setWindowIcon(IconToQIcon(icon));
    m_host->UpdateDefaultButton();
    Centre();
    m_host->show();
    m_host->activateWindow();
}

// Over the owner, or in the primary screen's work area, frame included. The window manager
// frames a window only once it is shown: until then the owner's frame is the best guess.
void ToolkitModalWindow::Centre() {
    QRect area;
    QMargins frame;
    if (m_owner) {
        area = m_owner->frameGeometry();
        const QRect inner = m_owner->geometry();
        frame = QMargins(inner.left() - area.left(), inner.top() - area.top(),
                         area.right() - inner.right(), area.bottom() - inner.bottom());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    const QSize size = m_host->size().grownBy(frame);
    m_host->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

// EndDialog ends the loop itself (and one that came before it runs stops it from running); a
// quit request ends this loop and, passed on, the next.
void ToolkitModalWindow::RunLoop(const bool& ended) {
    if (!ended && !QuitPending()) {
        AddModalLoop(&m_loop);
        m_loop.exec();
        RemoveModalLoop(&m_loop);
    }
    if (QuitPending())
        PostQuitMessage(QuitCode());
}

void ToolkitModalWindow::Destroy() {
    if (!m_window)
        return;
    if (m_host)
        m_host->hide();
    // The owner takes the keyboard back, and assistive technology hears where it is, also
    // where no window manager hands the activation on.
    if (m_owner && m_owner->isVisible())
        m_owner->activateWindow();
    ReleaseWindow(*m_window);
    m_dialog.m_hWnd = nullptr;
    m_host.reset();
    m_window.reset();
}

}  // namespace

std::unique_ptr<ModalWindow> MakeModalWindow(CDialog& dialog) {
    return std::make_unique<ToolkitModalWindow>(dialog);
}

}  // namespace platform

using platform::WidgetOf;

void CDialog::SetDefID(UINT id) {
    m_defId = id;
    if (auto* host = dynamic_cast<platform::DialogHost*>(WidgetOf(m_hWnd)))
        host->UpdateDefaultButton();
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr)
        control->SetFocus();
}

DWORD CDialog::GetDefID() const {
    if (m_defId != 0)
        return static_cast<DWORD>(MAKEWPARAM(m_defId, DC_HASDEFID));
    if (m_hWnd != nullptr)
        for (const auto& child : m_hWnd->children)
            if (child->windowClass == u"BUTTON" && (child->style & 0x0F) == BS_DEFPUSHBUTTON)
                return static_cast<DWORD>(
                    MAKEWPARAM(static_cast<unsigned>(child->id), DC_HASDEFID));
    return 0;
}

// What the system's dialog manager does elsewhere.
LRESULT CDialog::BackendDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case DM_GETDEFID:
            return static_cast<LRESULT>(GetDefID());
        case WM_CLOSE:
            return SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
