// The test driver on the Qt backend: the toolkit's own test functions and events.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <utility>

#include "platform/testing/driver.h"
#include "platform/ui/qt/list_view.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform::testing {
namespace {
Qt::Key ToQt(Key key) {
    switch (key) {
        case Key::Return:
            return Qt::Key_Return;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Tab:
            return Qt::Key_Tab;
        case Key::Space:
            return Qt::Key_Space;
        case Key::Up:
            return Qt::Key_Up;
        case Key::Down:
            return Qt::Key_Down;
        case Key::F1:
            return Qt::Key_F1;
        case Key::C:
            return Qt::Key_C;
    }
    // The switch covers each enumerator and has no default, so a compiler can warn when a key is
    // added to Key but not here; only a value outside the enum gets this far.
    return Qt::Key_unknown;
}

// The modifiers are bits that may be combined: Shift | Control is 1 | 2 = 3 and sets both Qt
// flags.
Qt::KeyboardModifiers ToQt(unsigned modifiers) {
    Qt::KeyboardModifiers result;
    if (modifiers & Shift)
        result |= Qt::ShiftModifier;
    if (modifiers & Control)
        result |= Qt::ControlModifier;
    if (modifiers & Alt)
        result |= Qt::AltModifier;
    return result;
}
}  // namespace

struct InsideModalLoop::Impl {
    QTimer timer;
};

InsideModalLoop::InsideModalLoop(std::function<void()> action) : m_impl(std::make_unique<Impl>()) {
    m_impl->timer.setSingleShot(true);
    // The connection belongs to the timer, which Impl owns, so destroying the object before the
    // timer fires also drops the action.
    QObject::connect(&m_impl->timer, &QTimer::timeout, std::move(action));
    // A zero timer is due as soon as events are handled on this thread. ProcessEvents would fire
    // it too, so nothing should handle events between this line and the modal loop meant to run
    // the action.
    m_impl->timer.start(0);
}
InsideModalLoop::~InsideModalLoop() = default;

struct OnFirstWindowEvent::Impl : QObject {
    std::function<void()> callback;
    bool eventFilter(QObject*, QEvent*) override {
        // The filter goes before the callback runs: a callback that handles events itself must not
        // come back in here.
        QCoreApplication::instance()->removeEventFilter(this);
        // Moving the callback into a local keeps it alive while it runs, even if it destroys the
        // object that owns this filter.
        if (auto call = std::exchange(callback, nullptr))
            call();
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }
};

OnFirstWindowEvent::OnFirstWindowEvent(std::function<void()> callback)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    // A filter on the application object is asked before the receiver is, so the callback runs
    // before that first event is handled.
    QCoreApplication::instance()->installEventFilter(m_impl.get());
}
OnFirstWindowEvent::~OnFirstWindowEvent() {
    // Does nothing when the filter has already removed itself; otherwise the application stops
    // calling it before it is destroyed.
    QCoreApplication::instance()->removeEventFilter(m_impl.get());
}

struct ShownWindowWatch::Impl {
    QTimer timer;
    bool seen = false;
};

ShownWindowWatch::ShownWindowWatch() : m_impl(std::make_unique<Impl>()) {
    // This watch polls: the repeating zero timer looks at the top-level windows while an event
    // loop runs, and a window once seen stays noted. The raw pointer is good for as long as the
    // timer is, since both belong to the same Impl.
    QObject::connect(&m_impl->timer, &QTimer::timeout, [impl = m_impl.get()] {
        for (QWidget* w : QApplication::topLevelWidgets())
            impl->seen = impl->seen || w->isVisible();
    });
    m_impl->timer.start(0);
}
ShownWindowWatch::~ShownWindowWatch() = default;
bool ShownWindowWatch::Seen() const {
    return m_impl->seen;
}

bool WaitForActive(CWnd& window) {
    return QTest::qWaitForWindowActive(WidgetOf(window.m_hWnd));
}

// The press and the release are delivered directly, not queued, so their handlers have run on
// return. A widget of the program must have the focus.
void PressKey(Key key, unsigned modifiers) {
    QTest::keyClick(QApplication::focusWidget(), ToQt(key), ToQt(modifiers));
}

void PostKey(Key key) {
    // The focus is read once, so the release goes to the same widget even if the press moves the
    // focus. The event queue owns and deletes the posted events.
    QWidget* focus = QApplication::focusWidget();
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, ToQt(key), Qt::NoModifier));
    QCoreApplication::postEvent(focus,
                                new QKeyEvent(QEvent::KeyRelease, ToQt(key), Qt::NoModifier));
}

void PostClick(CWnd& control) {
    QWidget* widget = WidgetOf(control.m_hWnd);
    // The middle in the widget's own coordinates: a widget of 75 by 23 is clicked at (37.5, 11.5).
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    // The buttons argument is the state after the event, so the left button is held during the
    // press and no longer at the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, at, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

void PostClose(CWnd& window) {
    QCoreApplication::postEvent(WidgetOf(window.m_hWnd), new QCloseEvent);
}

void ProcessEvents() {
    QCoreApplication::processEvents();
}

CString ShownText(CWnd& edit) {
    // The cast gives null for any widget that is not a line edit, and the text is then empty.
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit.m_hWnd));
    return line ? FromQString(line->text()) : CString();
}

bool LooksDefault(CWnd& button) {
    auto* push = qobject_cast<QPushButton*>(WidgetOf(button.m_hWnd));
    return push != nullptr && push->isDefault();
}

void Click(CWnd& button) {
    // QPushButton::click emits its signals before it returns, and does nothing on a disabled
    // button.
    if (auto* push = qobject_cast<QPushButton*>(WidgetOf(button.m_hWnd)))
        push->click();
}

void ClickArrow(CWnd& upDown, int direction) {
    QWidget* arrows = WidgetOf(upDown.m_hWnd);
    if (arrows == nullptr || direction == 0)
        return;
    // Only the sign of direction counts: 3 is one click on the up arrow, just as 1 is.
    const Qt::ArrowType wanted = direction > 0 ? Qt::UpArrow : Qt::DownArrow;
    for (QToolButton* arrow : arrows->findChildren<QToolButton*>())
        if (arrow->arrowType() == wanted)
            arrow->click();
}

std::pair<int, int> Selection(CWnd& edit) {
    const auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit.m_hWnd));
    if (line == nullptr)
        return {0, 0};
    // Without a selection Qt reports a start of -1, so the caret's position stands for both ends.
    if (!line->hasSelectedText()) {
        const int cursor = static_cast<int>(line->cursorPosition());
        return {cursor, cursor};
    }
    const int start = static_cast<int>(line->selectionStart());
    // The end is exclusive: with "ell" selected in "hello" the start is 1 and the length 3, which
    // gives {1, 4}.
    return {start, start + static_cast<int>(line->selectedText().size())};
}

bool IsReadOnly(CWnd& edit) {
    const auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit.m_hWnd));
    return line != nullptr && line->isReadOnly();
}

namespace {
// Null when the window is not a tree widget; the column functions below turn that into 0 or an
// empty string.
const QTreeWidget* ListWidget(CWnd& list) {
    return qobject_cast<QTreeWidget*>(WidgetOf(list.m_hWnd));
}
}  // namespace

int ColumnCount(CWnd& list) {
    const QTreeWidget* view = ListWidget(list);
    return view ? view->columnCount() : 0;
}

CString ColumnHeading(CWnd& list, int column) {
    const QTreeWidget* view = ListWidget(list);
    return view ? FromQString(view->headerItem()->text(column)) : CString();
}

int ColumnWidth(CWnd& list, int column) {
    const QTreeWidget* view = ListWidget(list);
    return view ? view->columnWidth(column) : 0;
}

DWORD ExtendedStyle(CWnd& list) {
    // The style is read from the list's adapter, not from the Qt widget.
    const auto* adapter = AdapterOf<ListAdapter>(list.m_hWnd);
    return adapter ? adapter->ExtendedStyle() : 0;
}

HICON WindowIcon(CWnd& window, bool big) {
    if (window.m_hWnd == nullptr)
        return nullptr;
    return big ? window.m_hWnd->iconBig : window.m_hWnd->iconSmall;
}

bool ActivateAnotherWindowAndBack(CWnd& window) {
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        return false;
    // The other window is still open while the activation returns, so the tested window has to
    // take it back; the local widget is destroyed on either way out.
    QWidget* widget = WidgetOf(window.m_hWnd);
    widget->activateWindow();
    return QTest::qWaitForWindowActive(widget);
}

int RunTests(int argc, char** argv, int (*run)()) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // With "offscreen" the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The application object outlives the run, as widgets need it; those the tests make must be
    // gone by the time run returns.
    return run();
}

CString ClipboardText() {
    return FromQString(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void SetClipboardText(const CString& text) {
    QGuiApplication::clipboard()->setText(ToQString(text), QClipboard::Clipboard);
}

}  // namespace platform::testing
