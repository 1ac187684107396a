/*
 * Gives window handles and their CWnd wrappers their behaviour on top of toolkit widgets. A
 * message enters through Dispatch, goes to the handler's WindowProc if the window has a handler,
 * and otherwise to ControlDefault, which asks the control's adapter before its own defaults.
 * Posted messages wait in the toolkit's event queue and then take the same path. A wrapper and its
 * window point at each other, so Attach, Detach and ReleaseWindow must keep both sides in step.
 * The widget can go before the handle's data does, which is why methods ask WidgetOf each time.
 */
#include "platform/ui/wnd.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <new>
#include <optional>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/gdi.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/edit.h"
#include "platform/ui/qt/gdi_impl.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

// Multiplies in 64 bits so that the product cannot overflow before the division; a zero divisor
// gives -1.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    // Division cuts towards zero, so half the divisor is first added away from zero: 7 * 3 / 2
    // becomes (21 + 1) / 2 = 11, and -7 * 3 / 2 becomes (-21 - 1) / 2 = -11.
    const long long rounded =
        ((product < 0) != (c < 0)) ? (product - half) / c : (product + half) / c;
    return static_cast<int>(rounded);
}

short GetKeyState(int virtualKey) {
    // The toolkit notes the modifiers of every key and click it delivers.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    Qt::KeyboardModifier modifier = Qt::NoModifier;
    switch (virtualKey) {
        case VK_SHIFT:
            modifier = Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            modifier = Qt::ControlModifier;
            break;
        case VK_MENU:
            modifier = Qt::AltModifier;
            break;
        default:
            return 0;
    }
    // A held key sets the top bit, which makes the short negative, so both a test for less than
    // zero and a test of the bit work. The low toggle bit is never set.
    return held.testFlag(modifier) ? static_cast<short>(0x8000) : 0;
}

// Here, in a file every program of the layer links, so that the linker keeps it.
namespace {
void InstallClock() {
    platform::InstallToolkitClock();
}
}  // namespace
// The toolkit calls the function while it constructs the application object, so the clock is in
// place before the event loop runs.
Q_COREAPP_STARTUP_FUNCTION(InstallClock)

namespace platform {

HWND WindowFromWidget(const QObject* object) {
    if (object == nullptr)
        return nullptr;
    // An object without the property yields an empty variant and so a null handle; widgets that
    // are no window of this layer need no check of their own.
    return static_cast<HWND>(object->property("platform.window").value<void*>());
}

// The handle's widget pointer clears itself when the widget is destroyed, so null here can also
// mean a handle whose widget is gone.
QWidget* WidgetOf(HWND hWnd) {
    return hWnd ? hWnd->widget.data() : nullptr;
}

bool WindowExists(HWND hWnd) {
    return WidgetOf(hWnd) != nullptr;
}

void SetTitleText(QWidget& widget, const CString& text) {
    widget.setWindowTitle(PlainTitle(text));
}

CString TitleText(const QWidget& widget) {
    QString title = widget.windowTitle();
    title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));  // see PlainTitle
    return FromQString(title);
}

namespace {
LRESULT SetTextMessage(HWND hWnd, QWidget& widget, const CString& text) {
    if (ControlAdapter* control = hWnd->adapter.get())
        control->SetText(text);
    else
        SetTitleText(widget, text);
    return TRUE;
}

LRESULT SetFontMessage(HWND hWnd, QWidget& widget, CFont* font, bool redraw) {
    // The window keeps the pointer and does not own the font. A null font is recorded too, but the
    // widget goes on drawing with the font it had.
    hWnd->font = font;
    if (font != nullptr && font->GetData() != nullptr)
        widget.setFont(font->GetData()->font);
    if (redraw)
        widget.update();
    return 0;
}

LRESULT SetIconMessage(HWND hWnd, QWidget& widget, bool big, HICON icon) {
    HICON& slot = big ? hWnd->iconBig : hWnd->iconSmall;
    const HICON previous = slot;
    slot = icon;
    // A hidden window takes its icon when it is shown (see the modal run): decoding waits.
    if (widget.isWindow() && widget.isVisible())
        widget.setWindowIcon(IconToQIcon(hWnd->iconBig ? hWnd->iconBig : hWnd->iconSmall));
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT SysCommandMessage(HWND hWnd, QWidget& widget, WPARAM command) {
    // The low four bits are not part of the command: 0xF012 masks to 0xF010, which is SC_MOVE.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            return Dispatch(hWnd, WM_CLOSE, 0, 0);
        case SC_MOVE:
            // There is no native window to move until the toolkit has created one; the command
            // then does nothing.
            if (QWindow* window = widget.windowHandle())
                window->startSystemMove();
            return 0;
        default:
            return 0;
    }
}
}  // namespace

// What a window does with a message that no map entry takes.
LRESULT ControlDefault(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = WidgetOf(hWnd);
    if (widget == nullptr)
        return 0;
    // The adapter comes first and may replace any default below; an empty result means it leaves
    // the message to them.
    if (ControlAdapter* control = hWnd->adapter.get())
        if (const std::optional<LRESULT> result = control->HandleMessage(message, wParam, lParam))
            return *result;
    switch (message) {
        case WM_SETTEXT:
            // The parameter is the address of a CString, not of characters, and must stay valid
            // for the length of the call.
            return SetTextMessage(hWnd, *widget, *reinterpret_cast<const CString*>(lParam));
        case WM_SETFONT:
            return SetFontMessage(hWnd, *widget, reinterpret_cast<CFont*>(wParam), lParam != 0);
        case WM_SETICON:
            return SetIconMessage(hWnd, *widget, wParam == ICON_BIG,
                                  reinterpret_cast<HICON>(lParam));
        case WM_SYSCOMMAND:
            return SysCommandMessage(hWnd, *widget, wParam);
        default:
            return 0;
    }
}

LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd == nullptr)
        return 0;
    // Toolkit events lead here, and an exception must not travel through the toolkit's own frames.
    // These two kinds are reported and the message then counts as answered with 0; other kinds
    // pass on to the caller.
    try {
        if (hWnd->handler != nullptr)
            return hWnd->handler->WindowProc(message, wParam, lParam);
        return ControlDefault(hWnd, message, wParam, lParam);
    } catch (const CException& e) {
        ReportException(e);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException());
    }
    return 0;
}

void ReleaseWindow(WindowData& window) {
    for (auto& child : window.children)
        ReleaseWindow(*child);
    // The timers' callbacks hold the bare handle, so they must be stopped before the window's data
    // goes.
    DisarmTimers(window.timers);
    // Wrappers can outlive the window. With a null handle their methods find nothing to act on,
    // and a later Detach does not reach into freed data.
    for (CWnd* wrapper : window.attached)
        wrapper->m_hWnd = nullptr;
    window.attached.clear();
    // GetDlgItem's wrapper is not in the attached list and has to be cleared separately.
    if (window.generic)
        window.generic->m_hWnd = nullptr;
}

}  // namespace platform

using platform::Dispatch;
using platform::FromQString;
using platform::ToQString;
using platform::WidgetOf;

// The window itself stays; only its pointers to this wrapper are removed, so that it does not send
// messages to a destroyed object.
CWnd::~CWnd() {
    Detach();
}

void CWnd::Attach(HWND hWnd) {
    // Leaving the old window first keeps a wrapper in one window's list at most, and attaching
    // twice to the same window does not list it twice.
    Detach();
    m_hWnd = hWnd;
    // The window owns its generic wrapper, so that one is kept out of the list of wrappers owned
    // elsewhere.
    if (hWnd != nullptr && hWnd->generic.get() != this)
        hWnd->attached.push_back(this);
}

void CWnd::Detach() {
    if (m_hWnd != nullptr) {
        auto& list = m_hWnd->attached;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Without a handler, Dispatch gives the window's messages to ControlDefault.
        if (m_hWnd->handler == this)
            m_hWnd->handler = nullptr;
    }
    m_hWnd = nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(m_hWnd, message, wParam, lParam);
}

namespace {
class PostedMessage : public QEvent {
  public:
    static QEvent::Type Kind() {
        // Registered once on first use; event() tells posted messages from other events by this
        // number.
        static const int kind = QEvent::registerEventType();
        return static_cast<QEvent::Type>(kind);
    }
    PostedMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Kind()), target(target), message(message), wParam(wParam), lParam(lParam) {}
    QPointer<QWidget> target;  // a window destroyed meanwhile gets nothing
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Delivers posted messages; lives on the thread, apart from any window.
class PostOffice : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() != PostedMessage::Kind())
            return QObject::event(e);
        auto* posted = static_cast<PostedMessage*>(e);
        // The handle is found again from the widget at delivery. If the widget has gone, the
        // pointer is null, so is the handle, and the message is dropped.
        if (HWND target = platform::WindowFromWidget(posted->target))
            Dispatch(target, posted->message, posted->wParam, posted->lParam);
        return true;
    }
};

PostOffice& Office() {
    static PostOffice* office = new PostOffice;  // lives until the process ends
    return *office;
}
}  // namespace

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = WidgetOf(m_hWnd);
    if (widget == nullptr)
        return FALSE;
    // The queue takes over the event. Delivery comes after this call has returned, so whatever the
    // parameters point to must live until then.
    QCoreApplication::postEvent(&Office(), new PostedMessage(widget, message, wParam, lParam));
    return TRUE;
}

void CWnd::SetWindowText(const CString& text) {
    if (m_hWnd == nullptr)
        return;
    // A top-level window gets its title directly, without a WM_SETTEXT that its handler could see;
    // other windows get the message.
    if (QWidget* widget = WidgetOf(m_hWnd); widget && widget->isWindow()) {
        widget->setWindowTitle(platform::PlainTitle(text));
        return;
    }
    Dispatch(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
}

CString CWnd::GetWindowText() const {
    QWidget* widget = WidgetOf(m_hWnd);
    if (widget == nullptr)
        return {};
    if (const platform::ControlAdapter* control = m_hWnd->adapter.get())
        return control->Text();
    return platform::TitleText(*widget);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = WidgetOf(m_hWnd);
    if (widget == nullptr)
        return FALSE;
    // The result is the state before the call: TRUE if the window was disabled. The toolkit also
    // counts a widget as disabled while its parent is.
    const BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    // The style bit is kept in step with the widget because GetStyle reads the stored style alone.
    if (enable)
        m_hWnd->style &= ~WS_DISABLED;
    else
        m_hWnd->style |= WS_DISABLED;
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = WidgetOf(m_hWnd);
    return widget != nullptr && widget->isEnabled();
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = WidgetOf(m_hWnd);
    return widget != nullptr && widget->isVisible();
}

void CWnd::SetFocus() {
    if (QWidget* widget = WidgetOf(m_hWnd))
        widget->setFocus(Qt::OtherFocusReason);
}

bool CWnd::HasFocus() const {
    QWidget* widget = WidgetOf(m_hWnd);
    // Asks which widget holds the focus within its own window, so the answer can be true while
    // another window is active.
    return widget != nullptr && widget->window()->focusWidget() == widget;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? m_hWnd->id : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
    if (m_hWnd == nullptr)
        return nullptr;
    // Only direct children are searched, and the first match in template order wins if an id
    // occurs twice.
    for (auto& child : m_hWnd->children) {
        if (child->id != id)
            continue;
        // The wrapper is made once and belongs to the child, so repeated calls return the same
        // pointer, and callers must not delete it or keep it beyond the child's life.
        if (!child->generic) {
            child->generic = std::make_unique<CWnd>();
            child->generic->m_hWnd = child.get();
        }
        return child->generic.get();
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const {
    return m_hWnd ? m_hWnd->style : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    if (m_hWnd == nullptr)
        return FALSE;
    // Removal comes first, so a bit named in both stays set: 0x5 with 0x1 removed and 0x8 added
    // gives 0xC.
    const DWORD style = (m_hWnd->style & ~remove) | add;
    if (style == m_hWnd->style)
        return FALSE;
    m_hWnd->style = style;
    // Told only after the new style is stored and only on a real change, so an adapter that reads
    // the window's style sees the new one.
    if (auto* control = platform::AdapterOf<platform::ControlAdapter>(m_hWnd))
        control->StyleChanged(style);
    return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    Dispatch(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (m_hWnd == nullptr)
        return 0;
    const HWND hWnd = m_hWnd;
    // The callback holds the window and not this wrapper, which may be gone when the timer fires;
    // ReleaseWindow disarms the timer before the handle becomes invalid.
    return platform::ArmTimer(m_hWnd->timers, id, elapseMs,
                              [hWnd, id] { Dispatch(hWnd, WM_TIMER, static_cast<WPARAM>(id), 0); });
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return m_hWnd != nullptr && platform::DisarmTimer(m_hWnd->timers, id);
}

void CWnd::GetClientRect(LPRECT rect) const {
    *rect = RECT{};
    if (QWidget* widget = WidgetOf(m_hWnd))
        *rect = RECT{0, 0, widget->width(), widget->height()};
}

BOOL CWnd::IsIconic() const {
    QWidget* widget = WidgetOf(m_hWnd);
    return widget != nullptr && widget->isWindow() && widget->isMinimized();
}

CMenu* CWnd::GetSystemMenu(BOOL) {
    if (m_hWnd == nullptr || !(m_hWnd->style & WS_SYSMENU))
        return nullptr;
    // Made on the first request and kept by the window, so entries a caller adds are still there
    // the next time.
    if (!m_hWnd->systemMenu)
        m_hWnd->systemMenu = std::make_unique<CMenu>();
    return m_hWnd->systemMenu.get();
}

void CWnd::SetAccessibleName(const CString& name) {
    if (QWidget* widget = WidgetOf(m_hWnd))
        widget->setAccessibleName(ToQString(name));
}

void CWnd::SetAccessibleDescription(const CString& description) {
    if (QWidget* widget = WidgetOf(m_hWnd))
        widget->setAccessibleDescription(ToQString(description));
}

void CWnd::SetTextChangesAnnounced(bool announced) {
    if (auto* edit = platform::AdapterOf<platform::EditAdapter>(m_hWnd))
        edit->SetTextChangesAnnounced(announced);
}

void CWnd::Announce(const CString& text) {
    // Spoken through the top-level window, and first cut to a bounded single line so that a very
    // long text is not passed on whole.
    if (QWidget* widget = WidgetOf(m_hWnd))
        platform::Announce(*widget->window(), platform::ShownLine(text, platform::kEditShownUnits));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes past Dispatch on purpose: that would hand the message to the handler again, and a
    // handler that calls this for its default would never return.
    return platform::ControlDefault(m_hWnd, message, wParam, lParam);
}
