// The dialog: created hidden from its template, initialised, centred, shown and run modally.
#include "platform/ui/dialog.h"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "platform/ui/app.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/button_adapter.h"
#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/host.h"
#include "platform/ui/qt/modal_loops.h"
#include "platform/ui/qt/updown_adapter.h"

using platform::Dispatch;
using platform::FromQString;
using platform::ToQString;
using platform::WidgetOf;

struct CDialog::ModalState {
    std::unique_ptr<WindowData> window;
    std::unique_ptr<platform::DialogHost> host;
    QEventLoop loop;
    int result = -1;
    bool ended = false;
};

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_modal) {
        platform::ReleaseWindow(*m_modal->window);
        m_modal.reset();
    }
}

void CDialog::EndDialog(int result) {
    if (!m_modal)
        return;
    m_modal->result = result;
    m_modal->ended = true;
    m_modal->loop.exit(0);
}

bool CDialog::EndRequested() const {
    return m_modal && m_modal->ended;
}

void CDialog::SetDefID(UINT id) {
    m_defId = id;
    if (m_modal)
        m_modal->host->UpdateDefaultButton();
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr)
        control->SetFocus();
}

DWORD CDialog::GetDefID() const {
    if (m_defId != 0)
        return static_cast<DWORD>(MAKEWPARAM(m_defId, DC_HASDEFID));
    if (m_modal)
        for (const auto& child : m_modal->window->children)
            if (child->windowClass == u"BUTTON" && (child->style & 0x0F) == BS_DEFPUSHBUTTON)
                return static_cast<DWORD>(
                    MAKEWPARAM(static_cast<unsigned>(child->id), DC_HASDEFID));
    return 0;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case DM_GETDEFID:
            return static_cast<LRESULT>(GetDefID());
        case DM_SETDEFID:
            SetDefID(static_cast<UINT>(wParam));
            return TRUE;
        case WM_CLOSE:
            return SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        case WM_COMMAND: {
            // Commands no window takes go on to the application object.
            LRESULT result = 0;
            if (CWinApp* app = AfxGetApp();
                app && app->DispatchToMap(message, wParam, lParam, result))
                return result;
            return 0;
        }
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = platform::FindDialogTemplate(m_nIDTemplate);
    if (t == nullptr || m_modal)
        return -1;
    CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (ownerWnd == this || (ownerWnd && WidgetOf(ownerWnd->m_hWnd) == nullptr))
        ownerWnd = nullptr;
    QWidget* owner = ownerWnd ? WidgetOf(ownerWnd->m_hWnd) : nullptr;

    m_modal = std::make_unique<ModalState>();
    auto& window = m_modal->window;
    window = std::make_unique<WindowData>();
    window->windowClass = u"#dialog";
    window->style = t->style;
    window->exStyle = t->exStyle;
    window->handler = this;
    m_modal->host = std::make_unique<platform::DialogHost>(*window, owner);
    platform::DialogHost& host = *m_modal->host;
    window->widget = &host;
    m_hWnd = window.get();

    const QFont font = platform::TemplateFont(*t);
    host.setFont(font);
    const platform::BaseUnits units = platform::DialogBaseUnits(*t);
    const QRect client = platform::ToPixels(units, t->x, t->y, t->cx, t->cy);
    host.setWindowTitle(t->caption ? ToQString(CString(t->caption)) : QString());
    host.setFixedSize(client.size());
    host.move(client.topLeft());

    QWidget* previousTabStop = nullptr;
    WindowData* previous = nullptr;
    for (const DialogControlTemplate& c : t->controls) {
        auto control = std::make_unique<WindowData>();
        control->windowClass = c.windowClass;
        control->id = c.id;
        control->style = c.style;
        control->exStyle = c.exStyle;
        control->parent = window.get();
        QWidget* widget = platform::CreateControl(
            *control, c.text ? ToQString(CString(c.text)) : QString(),
            platform::ToPixels(units, c.x, c.y, c.cx, c.cy), &host, c.iconId);
        WindowData* data = control.get();
        if (auto* button = platform::AdapterOf<platform::ButtonAdapter>(data)) {
            button->OnClicked([this, data] {
                if (!NotificationsLocked())
                    Dispatch(m_hWnd, WM_COMMAND,
                             MAKEWPARAM(static_cast<unsigned>(data->id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(data));
            });
        }
        widget->installEventFilter(&host);
        if (c.style & WS_TABSTOP) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        if (auto* updown = platform::AdapterOf<platform::UpDownAdapter>(data))
            updown->SetBuddy((c.style & UDS_AUTOBUDDY) ? previous : nullptr);
        previous = data;
        window->children.push_back(std::move(control));
    }
    platform::LabelEdits(t->controls, window->children);

    BOOL initialised = FALSE;
    bool initFailed = false;
    try {
        initialised = static_cast<BOOL>(WindowProc(WM_INITDIALOG, 0, 0));
    } catch (const CException& e) {
        platform::ReportException(e);
        initFailed = true;
    } catch (const std::bad_alloc&) {
        platform::ReportException(CMemoryException());
        initFailed = true;
    }

    INT_PTR result = -1;
    if (!platform::QuitPending()) {
        if (initialised && !initFailed) {
            for (const auto& child : window->children)
                if ((child->style & WS_TABSTOP) && child->widget && child->widget->isEnabled()) {
                    child->widget->setFocus(Qt::OtherFocusReason);
                    break;
                }
        }
        // The owner takes no input meanwhile. Modality, not disabling: a disabled owner
        // would disable this window too, being its parent.
        if (owner)
            host.setWindowModality(Qt::ApplicationModal);
        m_running = true;
        if (HICON icon = window->iconBig ? window->iconBig : window->iconSmall)
            host.setWindowIcon(platform::IconToQIcon(icon));
        host.UpdateDefaultButton();
        host.show();
        if (!initFailed) {
            // Centre over the owner, or in the primary screen's work area, frame included.
            QRect area;
            if (owner != nullptr)
                area = owner->frameGeometry();
            else if (const QScreen* screen = QGuiApplication::primaryScreen())
                area = screen->availableGeometry();
            const QSize frame = host.frameGeometry().size();
            host.move(area.x() + (area.width() - frame.width()) / 2,
                      area.y() + (area.height() - frame.height()) / 2);
        }
        host.activateWindow();
        platform::AddModalLoop(&m_modal->loop);
        m_modal->loop.exec();
        platform::RemoveModalLoop(&m_modal->loop);
        m_running = false;
        result = m_modal->ended ? m_modal->result : -1;
    }
    if (platform::QuitPending())
        PostQuitMessage(platform::QuitCode());
    host.hide();
    // The owner takes the keyboard back, and assistive technology hears where it is, also
    // where no window manager hands the activation on.
    if (owner != nullptr && owner->isVisible())
        owner->activateWindow();
    platform::ReleaseWindow(*window);
    m_hWnd = nullptr;
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd == this)
        AfxGetApp()->m_pMainWnd = nullptr;
    m_modal.reset();
    return result;
}
