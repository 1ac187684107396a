/*
 * Runs modal dialogs built from registered templates on Qt widgets, turning Qt events into window
 * messages. DoModal looks up the template, creates a DialogHost and one WindowData per control,
 * sends WM_INITDIALOG and then blocks in a nested event loop until EndDialog or a quit request.
 * Clicks, Enter, Escape and the close box become messages sent through Dispatch, so message maps
 * and DefWindowProc decide their effect. Both sides share the WindowData tree, and a non-null
 * m_modal marks a run in progress. UpdateData moves values between controls and members, with
 * CUserException signalling a failed validation.
 */
#include "platform/ui/dialog.h"

#include <QtCore/QEventLoop>
#include <QtGui/QCloseEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <map>
#include <string_view>
#include <vector>

#include "platform/core/crt.h"
#include "platform/core/strings.h"
#include "platform/ui/accessible.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi_impl.h"
#include "platform/ui/host.h"
#include "platform/ui/prompts.h"

using platform::Dispatch;
using platform::FromQString;
using platform::ToQString;
using platform::WidgetOf;

namespace platform {
namespace {
// A function-local static is built on first use, so templates can be registered from static
// initialisers of other files whatever order those run in.
std::map<UINT, const DialogTemplate*>& Templates() {
    static std::map<UINT, const DialogTemplate*> templates;
    return templates;
}

// A null face counts as the default dialog face and a point size of zero or less becomes 8. Weight
// is reduced to bold or not: 700 turns bold on, 600 does not.
QFont TemplateFont(const DialogTemplate& t) {
    const std::u16string_view face = t.fontFace ? t.fontFace : u"MS Shell Dlg";
    QFont font;
    if (face == u"MS Shell Dlg" || face == u"MS Shell Dlg 2")
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font = QFont(ToQString(CString(face)));
    font.setPointSize(t.pointSize > 0 ? t.pointSize : 8);
    if (t.weight >= 700)
        font.setBold(true);
    font.setItalic(t.italic);
    return font;
}

// Base units are the pixels of 4 horizontal and 8 vertical dialog units, and MulDiv rounds to the
// nearest pixel. With base units of 6 by 13, x = 7 gives 7 * 6 / 4 = 10.5, so 11, and y = 14 gives
// 14 * 13 / 8 = 22.75, so 23.
QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
                 MulDiv(cy, units.cy, 8));
}

bool IsTextLabel(const DialogControlTemplate& c) {
    if (std::u16string_view(c.windowClass) != u"STATIC" || c.text == nullptr || *c.text == 0)
        return false;
    // The low five bits of a static's style select its kind; flags such as SS_NOPREFIX lie above
    // them and must be masked off before comparing.
    const DWORD kind = c.style & 0x1F;
    return kind <= 0x2 /* left, centre, right */ || kind == 0xB /* simple */ ||
           kind == 0xC /* left, no word wrap */;
}

// The label of an edit for assistive technology is the static text that stands where a
// reader looks for it: just above with the same left edge, or else just to the left on
// the same line. Templates may list the label anywhere, so only geometry pairs them.
int LabelFor(std::span<const DialogControlTemplate> controls, const DialogControlTemplate& edit,
             const std::vector<bool>& taken) {
    constexpr int kGap = 4;  // dialog units between a label and its control
    int above = -1;
    int left = -1;
    int leftGap = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControlTemplate& c = controls[i];
        if (taken[i] || !IsTextLabel(c))
            continue;
        // An edit at y 20 accepts a label at y 9 of height 8, since 20 - 17 = 3. An overlapping
        // label gives a negative gap and is refused. The first match in template order is kept.
        const int bottomGap = edit.y - (c.y + c.cy);
        if (c.x == edit.x && bottomGap >= 0 && bottomGap <= kGap && above < 0)
            above = static_cast<int>(i);
        // For an edit at (50, 20) of height 14, a label at (7, 22) sized 40 by 8 has a gap of 3
        // and its middle at 26, within 20 to 33, so it qualifies. The nearest label wins, and on a
        // tie the earlier one stays.
        const int rightGap = edit.x - (c.x + c.cx);
        const int middle = c.y + c.cy / 2;
        if (rightGap >= 0 && rightGap <= 2 * kGap && middle >= edit.y &&
            middle < edit.y + edit.cy && (left < 0 || rightGap < leftGap)) {
            left = static_cast<int>(i);
            leftGap = rightGap;
        }
    }
    return above >= 0 ? above : left;
}

// Gives every edit without a name of its own the name of its label; children are in
// template order.
void LabelEdits(std::span<const DialogControlTemplate> controls,
                const std::vector<std::unique_ptr<WindowData>>& children) {
    // The same index means the same control in controls, children and taken. This holds because
    // DoModal adds one child per template entry, in template order.
    std::vector<bool> taken(controls.size(), false);
    for (std::size_t i = 0; i < controls.size() && i < children.size(); ++i) {
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(children[i].get()));
        if (edit == nullptr || !edit->accessibleName().isEmpty())
            continue;
        const int found = LabelFor(controls, controls[i], taken);
        if (found < 0)
            continue;
        const auto labelIndex = static_cast<std::size_t>(found);
        auto* label = qobject_cast<QLabel*>(WidgetOf(children[labelIndex].get()));
        if (label == nullptr)
            continue;
        // A label names at most one edit: LabelFor passes over it from now on, and the second loop
        // does not tie it to the dialog instead.
        taken[labelIndex] = true;
        label->setProperty(kLabelsControl, true);
        if (controls[labelIndex].style & SS_NOPREFIX) {
            // A buddy would turn an ampersand of this label into a mnemonic.
            edit->setAccessibleName(label->text());
        } else {
            // The name then follows the label's text, and the label's mnemonic focuses
            // the edit.
            label->setBuddy(edit);
        }
    }
    // The dialog's other texts are its description (see accessible.h). Tied to the dialog,
    // they are not read once more as loose texts; one with an ampersand stays loose, as a
    // buddy would make a mnemonic of it.
    for (std::size_t i = 0; i < controls.size() && i < children.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(WidgetOf(children[i].get()));
        if (label != nullptr && !taken[i] && IsTextLabel(controls[i]) &&
            !label->text().contains(QLatin1Char('&')))
            label->setBuddy(label->parentWidget());
    }
}
}  // namespace

// The pointer is stored, not a copy, so the template must outlive every later lookup. Registering
// an id again replaces the earlier template.
void RegisterDialogTemplate(UINT id, const DialogTemplate* dialogTemplate) {
    Templates()[id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}

// The width is the average over the 52 letters, rounded to the nearest pixel: an advance of 338
// gives 338 / 26 = 13 and (13 + 1) / 2 = 7, for a true average of 6.5. It measures TemplateFont,
// the same font DoModal sets on the host, so text and layout scale together.
BaseUnits DialogBaseUnits(const DialogTemplate& dialogTemplate) {
    const QFontMetrics metrics(TemplateFont(dialogTemplate));
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

DialogHost::DialogHost(WindowData& window, QWidget* owner)
    : QWidget(owner, owner ? Qt::Dialog : Qt::Window), m_window(window) {
    InstallAccessibleFactory();
    RebuildAccessible(*this);
    // CustomizeWindowHint switches off the default decorations, so the title bar and close button
    // have to be asked for by name.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setProperty("platform.window", QVariant::fromValue(static_cast<void*>(&window)));
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The toolkit drops a button's default look when the button loses the focus; the
    // look follows Enter here instead.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // focusChanged fires for the whole application; moves that neither leave nor enter this
        // dialog are ignored.
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            UpdateDefaultButton();
    });
}

// A focused push button is itself the default. Otherwise the id comes from DM_GETDEFID, sent as a
// message so that a handler can answer it, with IDOK when there is none. keyPressEvent picks the
// Enter command by the same rule, and the two must stay in step or the highlighted button would
// not be the one Enter triggers.
void DialogHost::UpdateDefaultButton() {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    int defId = IDOK;
    if (focused == nullptr) {
        const LRESULT def = Dispatch(&m_window, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            defId = static_cast<int>(LOWORD(def));
    }
    for (const auto& child : m_window.children)
        if (auto* button = qobject_cast<QPushButton*>(WidgetOf(child.get())))
            button->setDefault(focused ? button == focused : child->id == defId);
}

// DoModal installs the host as filter on each control, so these keys are seen before the control
// handles them. Returning true swallows the event. Without WS_SYSMENU there is no window menu and
// everything passes through.
bool DialogHost::eventFilter(QObject* watched, QEvent* e) {
    if (!(m_window.style & WS_SYSMENU))
        return QWidget::eventFilter(watched, e);
    // Buttons and lists have no context menu of their own: the menu keys open the window
    // menu there. Edits keep theirs.
    const bool menuKeysOpen = qobject_cast<QAbstractButton*>(watched) != nullptr ||
                              qobject_cast<QAbstractItemView*>(watched) != nullptr;
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const auto modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                   Qt::AltModifier | Qt::MetaModifier);
        const bool altSpace = key->key() == Qt::Key_Space && modifiers == Qt::AltModifier;
        const bool menuKey =
            menuKeysOpen && ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                             (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier));
        if (altSpace || menuKey) {
            // Never typed into an edit nor pressing a button; inside the flush nothing of
            // the dialog's own keyboard handling runs.
            if (!InMessageFlush())
                OpenWindowMenu(mapToGlobal(QPoint(0, 0)));
            // The key is swallowed even when the flush kept the menu from opening.
            return true;
        }
    }
    // The Menu key also sends a context-menu request, which the window menu has answered.
    if (e->type() == QEvent::ContextMenu && menuKeysOpen &&
        static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard)
        return true;
    return QWidget::eventFilter(watched, e);
}

bool DialogHost::event(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange && isMinimized())
        Dispatch(&m_window, WM_SIZE, 1 /* minimised */, 0);
    return QWidget::event(e);
}

void DialogHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter is reachable through the window data just while the messages below are handled.
    // Reset is declared after the painter and so runs before it is destroyed, also when a handler
    // throws, which keeps a stale pointer from staying behind.
    m_window.painter = &painter;
    struct Reset {
        WindowData& w;
        ~Reset() { w.painter = nullptr; }
    } reset{m_window};
    const auto dc = MakePainterDC(&painter);
    // A nonzero answer means the handler has painted the background; otherwise it is filled with
    // the palette's window colour. This must come before WM_PAINT, or it would cover what that
    // draws.
    if (!Dispatch(&m_window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0))
        painter.fillRect(rect(), palette().window());
    Dispatch(&m_window, WM_PAINT, 0, 0);
}

void DialogHost::keyPressEvent(QKeyEvent* e) {
    // The flush hands keys straight to their controls, without the dialog's handling.
    if (InMessageFlush()) {
        // An ignored key counts as unhandled, so Qt does not take it as consumed by the dialog.
        e->ignore();
        return;
    }
    // The keypad flag is left out of the mask, so Enter on the numeric keypad still compares equal
    // to NoModifier.
    const auto modifiers =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
        case Qt::Key_Escape:
            if (modifiers == Qt::NoModifier) {
                // The command is sent with no control in LPARAM, so Escape reaches OnCancel even
                // in a dialog without a cancel button.
                Dispatch(&m_window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers == Qt::NoModifier) {
                const LRESULT def = Dispatch(&m_window, DM_GETDEFID, 0, 0);
                const int id = HIWORD(def) == DC_HASDEFID ? static_cast<int>(LOWORD(def)) : IDOK;
                // The command goes out only for a matching child that is enabled and visible. With
                // none, Enter does nothing, yet the key is still consumed.
                for (const auto& child : m_window.children)
                    if (child->id == id && child->widget && child->widget->isEnabled() &&
                        child->widget->isVisible())
                        Dispatch(&m_window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(child.get()));
                return;
            }
            break;
        case Qt::Key_F1:
            if (modifiers == Qt::NoModifier) {
                // Help is a command of the main window, not of the dialog; without a main window
                // the key is consumed silently.
                if (CWnd* main = AfxGetMainWnd())
                    main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
                return;
            }
            break;
        case Qt::Key_Space:
            if (modifiers == Qt::AltModifier && (m_window.style & WS_SYSMENU)) {
                OpenWindowMenu(mapToGlobal(QPoint(0, 0)));
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(e);
}

void DialogHost::closeEvent(QCloseEvent* e) {
    // The close box and Alt+F4 go the way of the window menu's Close.
    e->ignore();
    // The event was refused first, so Qt does not hide the window. It stays open until a handler
    // calls EndDialog, which lets an OnCancel override keep the dialog up.
    Dispatch(&m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Width goes in the low word and height in the high word: 300 by 200 is sent as 200 * 65536 +
    // 300 = 13107500.
    Dispatch(&m_window, WM_SIZE, 0,
             static_cast<LPARAM>(
                 MAKEWPARAM(static_cast<unsigned>(width()), static_cast<unsigned>(height()))));
}

void DialogHost::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    WINDOWPOS pos{x(), y(), width(), height(), 0};
    Dispatch(&m_window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
}

void DialogHost::contextMenuEvent(QContextMenuEvent* e) {
    // A click on a control is left alone; the window menu opens just over bare background.
    if ((m_window.style & WS_SYSMENU) && childAt(e->pos()) == nullptr)
        OpenWindowMenu(e->globalPos());
}

// Each action carries its command number as data, and the chosen one is sent as WM_SYSCOMMAND.
// Items from the dialog's own system menu follow Move and Close, so their ids share one number
// space with SC_MOVE and SC_CLOSE.
void DialogHost::OpenWindowMenu(QPoint at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("platform.windowmenu"));
    menu.addAction(QStringLiteral("&Move"))->setData(SC_MOVE);
    menu.addAction(QStringLiteral("&Close"))->setData(SC_CLOSE);
    if (m_window.systemMenu) {
        for (const CMenu::Item& item : m_window.systemMenu->GetItems()) {
            if (item.flags & MF_SEPARATOR)
                menu.addSeparator();
            else
                menu.addAction(ToQString(item.text))->setData(static_cast<qulonglong>(item.id));
        }
    }
    QPointer<DialogHost> self(this);
    // exec returns null when the menu is dismissed without a choice, and then nothing is sent.
    QAction* chosen = menu.exec(at);
    if (chosen != nullptr && self)
        Dispatch(&m_window, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), 0);
}

}  // namespace platform

// Exists from the start of DoModal to its end. Members are destroyed in reverse order, so the host
// goes before the window data it refers to; keep window declared ahead of host.
struct CDialog::ModalState {
    std::unique_ptr<WindowData> window;
    std::unique_ptr<platform::DialogHost> host;
    QEventLoop loop;
    int result = -1;
    // Kept apart from result because EndDialog accepts any value, -1 included.
    bool ended = false;
};

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_modal) {
        // The window is released while its host still exists; resetting first would leave nothing
        // to release.
        platform::ReleaseWindow(*m_modal->window);
        m_modal.reset();
    }
}

// An override that skips this base version leaves the controls unfilled. TRUE asks DoModal to
// focus the first enabled tab stop; FALSE keeps the focus the override has set.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    // A failed validation leaves the dialog open, with the focus placed by CDataExchange::Fail.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Records the result and stops the loop; the window itself is torn down by DoModal after the loop
// returns. Without a run in progress the call has no effect, and a second call before the loop
// returns overwrites the result.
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
    // Stored before the update, because UpdateDefaultButton asks for the id again through
    // DM_GETDEFID. Passing 0 goes back to the template's default button.
    m_defId = id;
    if (m_modal)
        m_modal->host->UpdateDefaultButton();
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr)
        control->SetFocus();
}

// The id is in the low word and DC_HASDEFID in the high word; plain 0 means no default, which
// callers turn into IDOK. An id set by SetDefID takes precedence over the first BS_DEFPUSHBUTTON
// child.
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

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    // A counter instead of a flag, so a nested exchange does not lift the lock of the outer one.
    // Unlock lowers it on every way out, including exceptions not caught here, such as the one
    // DDX_Control throws.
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
            // Closing becomes the cancel command, so an OnCancel override governs the close box as
            // well as Escape.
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
    // A second call while a run is in progress is refused too, since both would share m_modal.
    if (t == nullptr || m_modal)
        return -1;
    CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The main window may be this very dialog, or an owner may have no widget yet; the dialog then
    // opens as a top-level window of its own.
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
    // Set before the controls are created, since button clicks are dispatched to m_hWnd and
    // WM_INITDIALOG handlers look up controls through it.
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
        // An up-down control with UDS_AUTOBUDDY pairs with the entry just before it, so reordering
        // a template can change which edit the arrows drive.
        if (control->windowClass == u"msctls_updown32" && (c.style & UDS_AUTOBUDDY))
            control->buddy = previous;
        QWidget* widget = platform::CreateControl(
            *control, c.text ? ToQString(CString(c.text)) : QString(),
            platform::ToPixels(units, c.x, c.y, c.cx, c.cy), &host, c.iconId);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // The address stays valid after control is moved into children, as the move hands over
            // ownership without relocating the object.
            WindowData* data = control.get();
            QObject::connect(button, &QPushButton::clicked, button, [this, data] {
                // Clicks are dropped while UpdateData runs, so setting a control's state there
                // cannot trigger commands.
                if (!NotificationsLocked())
                    Dispatch(m_hWnd, WM_COMMAND,
                             MAKEWPARAM(static_cast<unsigned>(data->id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(data));
            });
        }
        widget->installEventFilter(&host);
        // The tab order follows the template order of the controls marked WS_TABSTOP.
        if (c.style & WS_TABSTOP) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        if (auto* arrows = dynamic_cast<platform::SpinArrows*>(widget))
            arrows->AlignToBuddy();
        previous = control.get();
        window->children.push_back(std::move(control));
    }
    // Must wait until every control exists, because a label may come after its edit in the
    // template.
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
    // A quit request raised during initialisation skips showing the dialog, and the result stays
    // -1.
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
            // Measured after show, when the frame can be included. With an owner at x 100 and 800
            // wide, a 300 wide frame goes to 100 + (800 - 300) / 2 = 350.
            const QSize frame = host.frameGeometry().size();
            host.move(area.x() + (area.width() - frame.width()) / 2,
                      area.y() + (area.height() - frame.height()) / 2);
        }
        host.activateWindow();
        platform::AddModalLoop(&m_modal->loop);
        m_modal->loop.exec();
        platform::RemoveModalLoop(&m_modal->loop);
        m_running = false;
        // A loop stopped by something other than EndDialog, such as a quit request, yields -1.
        result = m_modal->ended ? m_modal->result : -1;
    }
    // Posts the request again with its code, so that an outer loop ends as well.
    if (platform::QuitPending())
        PostQuitMessage(platform::QuitCode());
    host.hide();
    // The owner takes the keyboard back, and assistive technology hears where it is, also
    // where no window manager hands the activation on.
    if (owner != nullptr && owner->isVisible())
        owner->activateWindow();
    // Release comes before the reset below, which frees the window data and the host.
    platform::ReleaseWindow(*window);
    m_hWnd = nullptr;
    // A dialog used as the main window must not stay registered once its window is gone.
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd == this)
        AfxGetApp()->m_pMainWnd = nullptr;
    m_modal.reset();
    return result;
}

// Show the message before calling this: the throw unwinds DoDataExchange up to UpdateData, which
// returns FALSE, and no later exchange step runs.
void CDataExchange::Fail() {
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->SetFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control->m_hWnd)))
            edit->selectAll();
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An exchange runs many times in a dialog's life, so a control already attached is left as it
    // is.
    if (control.m_hWnd != nullptr)
        return;
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        throw CInvalidArgException();
    control.Attach(item->m_hWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        item->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    // Must come first, so that Fail knows which control to focus, here and in a range check that
    // follows.
    dx->PrepareEditCtrl(id);
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        return;
    if (!dx->m_bSaveAndValidate) {
        item->SetWindowText(crt::FormatUnsigned(value));
        return;
    }
    std::uint32_t parsed = 0;
    // On a parse failure Fail throws, so value keeps its old content.
    if (!crt::ScanUnsigned(item->GetWindowText().View(), parsed)) {
        AfxMessageBox(platform::LoadString(platform::IDS_PARSE_UINT), MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = parsed;
}

// Call it right after the DDX_Text of the same control, since Fail focuses the last one prepared.
// Both bounds are allowed: with 1 to 10, 1 and 10 pass and 0 fails. The member already holds the
// rejected number by then, so do not use it after UpdateData returns FALSE.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    AfxMessageBox(FormatMessageText(platform::LoadString(platform::IDS_PARSE_INT_RANGE),
                                    crt::FormatUnsigned(minValue).View(),
                                    crt::FormatUnsigned(maxValue).View()),
                  MB_ICONEXCLAMATION);
    dx->Fail();
}
