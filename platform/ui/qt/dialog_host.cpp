// A dialog's top-level window: toolkit events turned into the dialog's messages.
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/button.h"
#include "platform/ui/qt/gdi_impl.h"
#include "platform/ui/qt/host.h"
#include "platform/ui/qt/plain_text.h"

namespace platform {

DialogHost::DialogHost(WindowData& window, QWidget* owner)
    : QWidget(owner, owner ? Qt::Dialog : Qt::Window), m_window(window) {
    // The factory has to be in place before the rebuild, which makes assistive technology see this
    // window as a dialog.
    InstallAccessibleFactory();
    RebuildAccessible(*this);
    // CustomizeWindowHint switches off the toolkit's default set of title bar parts, so the title
    // and the close box are asked for by name.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setProperty("platform.window", QVariant::fromValue(static_cast<void*>(&window)));
    // The toolkit no longer clears the window before painting, so paintEvent must cover the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The toolkit drops a button's default look when the button loses the focus; the
    // look follows Enter here instead.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus moves elsewhere in the program are ignored; one that enters, leaves or stays
        // within this dialog counts.
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            UpdateDefaultButton();
    });
}

// Puts the default look on the button Enter would press: the focused button, or else the one with
// the dialog's default id. The id is worked out as in keyPressEvent, so look and key agree. While
// a button has the focus, defId plays no part.
void DialogHost::UpdateDefaultButton() {
    const auto* focused = AdapterOf<ButtonAdapter>(WindowFromWidget(focusWidget()));
    const int defId = focused ? IDOK : EnterCommand(Dispatch(&m_window, DM_GETDEFID, 0, 0));
    for (const auto& child : m_window.children)
        if (auto* button = AdapterOf<ButtonAdapter>(child.get()))
            button->SetDefault(focused ? button == focused : child->id == defId);
}

bool DialogHost::eventFilter(QObject* watched, QEvent* e) {
    if (!(m_window.style & WS_SYSMENU))
        return QWidget::eventFilter(watched, e);
    // Buttons and lists have no context menu of their own: the menu keys open the window
    // menu there. Edits keep theirs.
    const auto* control = AdapterOf<ControlAdapter>(WindowFromWidget(watched));
    // False for a widget without an adapter, whose menu keys are then left alone.
    const bool menuKeysOpen = control != nullptr && control->MenuKeysOpenWindowMenu();
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Reduced to the four real modifier keys, so that other flags, such as the keypad's, do
        // not spoil the exact comparisons below.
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
                OpenWindowMenu(mapToGlobal(QPoint(0, 0)), OpenedBy::Keyboard);
            // Consumed also during a flush, when no menu opens: the key must not reach the control
            // either way.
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
    // Lent to the window data for this paint only. Locals are destroyed in reverse order: the DC
    // goes first, then Reset clears the pointer, and the painter itself goes last, so the pointer
    // never outlives it, even when a handler throws.
    m_window.painter = &painter;
    struct Reset {
        WindowData& w;
        ~Reset() { w.painter = nullptr; }
    } reset{m_window};
    const auto dc = MakePainterDC(&painter);
    // A nonzero answer means the dialog has painted its own background; otherwise the window
    // colour fills it.
    if (!Dispatch(&m_window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0))
        painter.fillRect(rect(), palette().window());
    Dispatch(&m_window, WM_PAINT, 0, 0);
}

// Gets the keys the focused control did not take, and gives Escape, Enter, F1 and Alt+Space their
// dialog meaning.
void DialogHost::keyPressEvent(QKeyEvent* e) {
    // The flush hands keys straight to their controls, without the dialog's handling.
    if (InMessageFlush()) {
        e->ignore();
        return;
    }
    // The keypad's Enter arrives with the keypad flag set; masking it off makes it count as
    // unmodified, like Return.
    const auto modifiers =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
        case Qt::Key_Escape:
            if (modifiers == Qt::NoModifier) {
                // Sent without a control, so it works in a dialog that has no Cancel button.
                Dispatch(&m_window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers == Qt::NoModifier) {
                // Asked for at each press, as the default id can change while the dialog runs. The
                // command is sent only for a control that is enabled and visible; otherwise Enter
                // does nothing, but is still used up.
                const int id = EnterCommand(Dispatch(&m_window, DM_GETDEFID, 0, 0));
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
                // Help belongs to the main window, not to the dialog; without a main window the
                // key has no effect.
                if (CWnd* main = AfxGetMainWnd())
                    main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
                return;
            }
            break;
        case Qt::Key_Space:
            if (modifiers == Qt::AltModifier && (m_window.style & WS_SYSMENU)) {
                OpenWindowMenu(mapToGlobal(QPoint(0, 0)), OpenedBy::Keyboard);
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
    Dispatch(&m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Width goes in the low word and height in the high word: 400 by 300 gives 300 * 65536 + 400 =
    // 19661200.
    Dispatch(&m_window, WM_SIZE, 0,
             static_cast<LPARAM>(
                 MAKEWPARAM(static_cast<unsigned>(width()), static_cast<unsigned>(height()))));
}

void DialogHost::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Describes the place the window has already moved to. It lives on the stack, so a handler
    // must not keep the pointer.
    WINDOWPOS pos{x(), y(), width(), height(), 0};
    Dispatch(&m_window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
}

void DialogHost::contextMenuEvent(QContextMenuEvent* e) {
    // Only for the bare surface of the dialog; a point over a control opens nothing here.
    if ((m_window.style & WS_SYSMENU) && childAt(e->pos()) == nullptr)
        OpenWindowMenu(e->globalPos(), e->reason() == QContextMenuEvent::Keyboard
                                           ? OpenedBy::Keyboard
                                           : OpenedBy::Pointer);
}

// Shows Move, Close and the program's own items, and sends the chosen one's id as WM_SYSCOMMAND.
// The id travels as the action's data, so a handler cannot tell a built-in item from an added one
// except by its id.
void DialogHost::OpenWindowMenu(QPoint at, OpenedBy by) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("platform.windowmenu"));
    menu.addAction(QStringLiteral("&Move"))->setData(SC_MOVE);
    menu.addAction(QStringLiteral("&Close"))->setData(SC_CLOSE);
    if (m_window.systemMenu) {
        for (const CMenu::Item& item : m_window.systemMenu->GetItems()) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(ToQString(item.text));
            action->setData(static_cast<qulonglong>(item.id));
            action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        }
    }
    // Made current once the menu is on screen, so that the change is told to assistive
    // technology as the focus on that item.
    if (by == OpenedBy::Keyboard)
        QTimer::singleShot(0, &menu, [&menu] {
            if (!menu.actions().isEmpty())
                menu.setActiveAction(menu.actions().first());
        });
    // The menu runs its own event loop, during which the dialog may be destroyed; self is null
    // then and m_window must not be touched. A menu closed without a choice gives a null action,
    // and nothing is sent.
    QPointer<DialogHost> self(this);
    QAction* chosen = menu.exec(at);
    if (chosen != nullptr && self)
        Dispatch(&m_window, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), 0);
}

}  // namespace platform
