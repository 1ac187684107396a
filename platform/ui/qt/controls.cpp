/*
 * Builds the toolkit widget for each control of a dialog and carries out the control classes'
 * calls on it. The calls on edits, buttons and lists look the widget up from the window handle and
 * do nothing, or give an empty answer, when it is absent or of another kind. What the widgets do
 * not hold themselves, such as an up-down's range, position and buddy or a list's column widths,
 * lives in the WindowData behind the handle. Arrow clicks, arrow keys in the buddy and
 * CSpinButtonCtrl::Step all end in SpinArrows::Step, which works out the new position and leaves
 * storing and showing it to SetPos.
 */
#include "platform/ui/controls.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "platform/core/crt.h"
#include "platform/ui/gdi.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/host.h"

using platform::FromQString;
using platform::ToQString;
using platform::WidgetOf;

namespace platform {

// Two stacked arrows share the height, up first. They take no focus, so a click leaves the
// keyboard in the buddy, and auto-repeat makes a held arrow step on. The window is held by
// reference and must outlive the widget.
SpinArrows::SpinArrows(WindowData& window, QWidget* parent) : QWidget(parent), m_window(window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {+1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrow->setAccessibleName(delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
        QObject::connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(arrow);
    }
}

// Moves the arrows inside the buddy's right edge, taking their width from the buddy. A buddy at x
// 10, 100 wide, with arrows 18 wide becomes 82 wide, and the arrows go to x 92; the pair still
// covers 10 to 110.
void SpinArrows::AlignToBuddy() {
    QWidget* buddy = WidgetOf(m_window.buddy);
    if (buddy != nullptr)
        RebuildAccessible(*buddy);  // a number field is a spin button to assistive technology
    if (buddy == nullptr || !(m_window.style & UDS_ALIGNRIGHT))
        return;
    const QRect b = buddy->geometry();
    const int w = width();
    buddy->setGeometry(b.x(), b.y(), std::max(0, b.width() - w), b.height());
    setGeometry(b.x() + b.width() - w, b.y(), w, b.height());
    // Lets eventFilter see the buddy's keys before the edit does.
    buddy->installEventFilter(this);
}

// Moves one step from the current position, taken from the buddy's text where that is a number.
// Text that does not scan leaves the last stored position as the start.
void SpinArrows::Step(int delta) {
    // With a buddy that shows numbers, the buddy's text is the position.
    if ((m_window.style & UDS_SETBUDDYINT) && m_window.buddy != nullptr) {
        if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(m_window.buddy))) {
            // Scanned as unsigned and capped at the largest int, so that a huge number typed by
            // the user cannot turn negative in the cast.
            std::uint32_t value = 0;
            const CString text = FromQString(edit->text());
            if (crt::ScanUnsigned(text.View(), value))
                m_window.pos = static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
        }
    }
    const int lo = std::min(m_window.lower, m_window.upper);
    const int hi = std::max(m_window.lower, m_window.upper);
    // The range may run backwards, and up then means towards the upper bound even if that is the
    // smaller number: with lower 10, upper 0 and position 5, delta +1 gives 4.
    const int direction = m_window.lower <= m_window.upper ? delta : -delta;
    // The start is brought into range before the step: in 0 to 100, a typed 500 and the down arrow
    // give 99. The up arrow gives 101, which becomes 0 with UDS_WRAP and stays at 100 without.
    int pos = std::clamp(m_window.pos, lo, hi) + direction;
    if (pos > hi)
        pos = (m_window.style & UDS_WRAP) ? lo : hi;
    if (pos < lo)
        pos = (m_window.style & UDS_WRAP) ? hi : lo;
    SetPos(pos);
}

// Stores the position clamped to the range, whichever way round its bounds are. The buddy's text
// is changed only with UDS_SETBUDDYINT and only if the buddy is an edit.
void SpinArrows::SetPos(int pos) {
    m_window.pos = std::clamp(pos, std::min(m_window.lower, m_window.upper),
                              std::max(m_window.lower, m_window.upper));
    if (!(m_window.style & UDS_SETBUDDYINT) || m_window.buddy == nullptr)
        return;
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(m_window.buddy));
    if (edit == nullptr)
        return;
    // The new number is told once, as the spin button's value, not again as an edit of
    // its text.
    WithoutAccessibleEvents(*edit, [&] { edit->setText(QString::number(m_window.pos)); });
    NotifyValueChanged(*edit, m_window.pos);
}

void ListView::focusInEvent(QFocusEvent* e) {
    // The toolkit's own handling runs first, and only then is a missing current row looked for. A
    // mouse click is left out because it picks a row itself. NoUpdate makes the row current
    // without selecting it.
    QTreeWidget::focusInEvent(e);
    // Reached by keyboard, the list always has a current row, the first at the start: the
    // first arrow key moves on from the row the reader was told of, never past it.
    if (e->reason() != Qt::MouseFocusReason && !currentIndex().isValid() && topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

// Turns Up and Down in the buddy into steps. The comparison with the present buddy matters because
// a former buddy keeps the filter installed, and its keys must not step this control.
bool SpinArrows::eventFilter(QObject* watched, QEvent* e) {
    if ((m_window.style & UDS_ARROWKEYS) && e->type() == QEvent::KeyPress &&
        watched == WidgetOf(m_window.buddy)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so the edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

QWidget* CreateControl(WindowData& control, const QString& text, QRect rect, QWidget* parent,
                       UINT iconId) {
    const std::u16string_view cls = control.windowClass;
    const DWORD style = control.style;
    QWidget* widget = nullptr;
    if (cls == u"EDIT") {
        // The slot below holds control by reference and is tied to the edit's lifetime, so the
        // WindowData has to live at least as long as the edit.
        auto* edit = new QLineEdit(parent);
        edit->setText(text);
        // Once the user edits the text, the edit's own text is the window text again.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [&control] { control.fullText = CString(); });
        edit->setFrame((style & WS_BORDER) || (control.exStyle & WS_EX_CLIENTEDGE));
        edit->setAlignment((style & ES_CENTER) ? Qt::AlignCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
        edit->setReadOnly(style & ES_READONLY);
        widget = edit;
    } else if (cls == u"BUTTON") {
        auto* button = new QPushButton(text, parent);
        // Enter on a focused push button presses it.
        button->setAutoDefault(true);
        button->setDefault(style & BS_DEFPUSHBUTTON);
        widget = button;
    } else if (cls == u"STATIC") {
        auto* label = new QLabel(parent);
        // The kind of a static is a number in the low five bits, not a set of flags, so it is
        // masked out and compared whole: 0x50020003 & 0x1F is 3, which is SS_ICON. If no icon
        // loads, the label stays empty.
        if ((style & 0x1F) == SS_ICON) {
            if (HICON icon = LoadIcon(iconId))
                label->setPixmap(QPixmap::fromImage(DecodedIcon(icon).standard));
        } else {
            // Outside text is never interpreted.
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        widget = label;
    } else if (cls == u"SysListView32") {
        auto* list = new ListView(parent);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setUniformRowHeights(true);
        list->setSortingEnabled(false);
        list->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The toolkit's tree starts with one column; InsertColumn counts on starting from none.
        list->setColumnCount(0);
        list->setHeaderLabels({});
        list->header()->setStretchLastSection(false);
        list->header()->setSectionsMovable(false);
        list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widget = list;
    } else if (cls == u"msctls_updown32") {
        widget = new SpinArrows(control, parent);
    } else {
        widget = new QWidget(parent);
    }
    widget->setGeometry(rect);
    widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    // A label or the arrows never take the focus, even when the template marks them as a tab stop.
    if (qobject_cast<QLabel*>(widget) || dynamic_cast<SpinArrows*>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
    widget->setEnabled(!(style & WS_DISABLED));
    widget->setVisible(style & WS_VISIBLE);
    // A plain pointer back from the widget to its window data; the widget does not own it.
    widget->setProperty("platform.window", QVariant::fromValue(static_cast<void*>(&control)));
    control.widget = widget;
    // Whatever the toolkit told assistive technology while the widget was being built, it
    // is the layer's kind of control from now on.
    if (dynamic_cast<ListView*>(widget))
        RebuildAccessible(*widget);
    return widget;
}

}  // namespace platform

namespace {
QTreeWidget* List(HWND hWnd) {
    return qobject_cast<QTreeWidget*>(WidgetOf(hWnd));
}
QLineEdit* Edit(HWND hWnd) {
    return qobject_cast<QLineEdit*>(WidgetOf(hWnd));
}
// Assistive technology counts the rows the view has laid out, and the toolkit lays them
// out only before the next paint: without this a new row stays unseen by it until then.
void KeepRowsCurrent(QTreeWidget* list) {
    list->doItemsLayout();
}
// A cell shows the start of its text on one line, and its tip the same as plain text; the
// whole text, when that differs, is kept beside them for GetItemText.
constexpr int kWholeTextRole = Qt::UserRole;
// Sets the shown text, the whole text and the tip together, so that none is left over from an
// earlier value. The shown line is compared with the original unit by unit; if they are equal, an
// empty QVariant clears any whole text stored before.
void SetCell(QTreeWidgetItem& row, int column, const CString& text, bool tip) {
    const QString shown = platform::ShownLine(text, platform::kCellShownUnits);
    row.setText(column, shown);
    const bool same =
        static_cast<qsizetype>(text.GetLength()) == shown.size() &&
        text.View() == std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()),
                                           static_cast<std::size_t>(shown.size()));
    row.setData(column, kWholeTextRole, same ? QVariant() : QVariant(ToQString(text)));
    row.setToolTip(column, tip && !text.IsEmpty() ? platform::PlainToolTip(text) : QString());
}
}  // namespace

// Selects from start up to, not including, end; a negative or too large end means the end of the
// text. In a text of 5 units, SetSel(0, -1) selects all 5. If end lies before start the length is
// negative and the selection runs backwards: SetSel(4, 1) covers 1 to 4. Equal values only place
// the cursor.
void CEdit::SetSel(int start, int end) {
    if (QLineEdit* edit = Edit(m_hWnd)) {
        const int length = static_cast<int>(edit->text().size());
        if (end < 0 || end > length)
            end = length;
        start = std::clamp(start, 0, length);
        edit->setSelection(start, end - start);
    }
}

// Without a selection both values are the cursor position; without an edit both are 0.
void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (QLineEdit* edit = Edit(m_hWnd)) {
        if (edit->hasSelectedText()) {
            start = static_cast<int>(edit->selectionStart());
            end = start + static_cast<int>(edit->selectedText().size());
        } else {
            start = end = static_cast<int>(edit->cursorPosition());
        }
    }
}

namespace platform {
void SelectAllText(CWnd& edit) {
    if (QLineEdit* line = Edit(edit.m_hWnd))
        line->selectAll();
}
}  // namespace platform

BOOL CEdit::GetReadOnly() const {
    QLineEdit* edit = Edit(m_hWnd);
    return edit != nullptr && edit->isReadOnly();
}

// Goes through the toolkit's click, so the same handlers run as for the user's press, and a
// disabled button does nothing.
void CButton::Click() {
    if (auto* button = qobject_cast<QPushButton*>(WidgetOf(m_hWnd)))
        button->click();
}

// Returns the index really used, which differs from the one asked for when that is out of range: 9
// in a list of two columns becomes 2.
int CListCtrl::InsertColumn(int column, const CString& heading, int, int width, int) {
    QTreeWidget* list = List(m_hWnd);
    if (list == nullptr)
        return -1;
    const int count = list->columnCount();
    column = std::clamp(column, 0, count);
    QStringList headings;
    for (int i = 0; i < count; ++i)
        headings << list->headerItem()->text(i);
    headings.insert(column, ToQString(heading));
    // Kept in step with the columns, one width for each. The toolkit adds the new column at the
    // end, so all headings and widths are set again in their new order: widths 50 and 60 with 30
    // inserted at 1 become 50, 30, 60. A negative width stands for 100.
    auto& widths = m_hWnd->columnWidths;
    widths.insert(widths.begin() + column, width < 0 ? 100 : width);
    list->setColumnCount(count + 1);
    list->setHeaderLabels(headings);
    for (int i = 0; i <= count; ++i)
        list->setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    return column;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return m_hWnd ? m_hWnd->listExStyle : 0;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* list = List(m_hWnd);
    return list ? list->topLevelItemCount() : 0;
}

// An index out of range is clamped, so a large one appends; the return value is the row's real
// place.
int CListCtrl::InsertItem(int item, const CString& text) {
    QTreeWidget* list = List(m_hWnd);
    if (list == nullptr)
        return -1;
    item = std::clamp(item, 0, list->topLevelItemCount());
    auto* row = new QTreeWidgetItem();
    // The cell is filled before the row joins the list, so the row never appears without its text.
    // Whether it gets a tip is decided now, from the list's present extended style.
    SetCell(*row, 0, text, m_hWnd->listExStyle & LVS_EX_INFOTIP);
    list->insertTopLevelItem(item, row);
    KeepRowsCurrent(list);
    return item;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    QTreeWidget* list = List(m_hWnd);
    // Unlike InsertItem, a wrong row or column is refused here, not clamped: clamping would
    // overwrite another cell.
    if (list == nullptr || item < 0 || item >= list->topLevelItemCount() || subItem < 0 ||
        subItem >= list->columnCount())
        return FALSE;
    SetCell(*list->topLevelItem(item), subItem, text, m_hWnd->listExStyle & LVS_EX_INFOTIP);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    QTreeWidget* list = List(m_hWnd);
    if (list == nullptr || item < 0 || item >= list->topLevelItemCount())
        return {};
    const QTreeWidgetItem* row = list->topLevelItem(item);
    // A valid value means the cell shows less than, or something other than, the whole text;
    // otherwise the shown text is the whole text.
    const QVariant whole = row->data(subItem, kWholeTextRole);
    return FromQString(whole.isValid() ? whole.toString() : row->text(subItem));
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* list = List(m_hWnd);
    if (list == nullptr)
        return FALSE;
    // Removes the rows only; columns, headings and the stored widths stay.
    list->clear();
    KeepRowsCurrent(list);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    QTreeWidget* list = List(m_hWnd);
    return list ? list->columnCount() : 0;
}

CString CListCtrl::GetColumnHeading(int column) const {
    QTreeWidget* list = List(m_hWnd);
    return list ? FromQString(list->headerItem()->text(column)) : CString();
}

int CListCtrl::GetColumnWidth(int column) const {
    QTreeWidget* list = List(m_hWnd);
    return list ? list->columnWidth(column) : 0;
}

namespace {
platform::SpinArrows* Arrows(HWND hWnd) {
    return dynamic_cast<platform::SpinArrows*>(WidgetOf(hWnd));
}
}  // namespace

// Links the up-down to a new buddy, or to none with null, and returns the one before.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    if (m_hWnd == nullptr)
        return nullptr;
    // Both the old buddy and its widget are fetched before the link changes. The old field is
    // rebuilt only after that, when it is no longer this control's buddy.
    CWnd* previous = GetBuddy();
    QWidget* previousField = WidgetOf(m_hWnd->buddy);
    m_hWnd->buddy = buddy ? buddy->m_hWnd : nullptr;
    if (previousField != nullptr)
        platform::RebuildAccessible(*previousField);  // a plain edit again
    if (platform::SpinArrows* arrows = Arrows(m_hWnd))
        arrows->AlignToBuddy();
    return previous;
}

// Null also when the buddy's window exists but no CWnd is attached to it.
CWnd* CSpinButtonCtrl::GetBuddy() const {
    if (m_hWnd == nullptr || m_hWnd->buddy == nullptr)
        return nullptr;
    HWND buddy = m_hWnd->buddy;
    if (!buddy->attached.empty())
        return buddy->attached.front();
    return nullptr;
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    SetRange32(lower, upper);
}

// Leaves the position as it is; the next Step or SetPos brings it into the new range. The lower
// bound may be the greater one, which reverses the direction of the arrows.
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (m_hWnd == nullptr)
        return;
    m_hWnd->lower = lower;
    m_hWnd->upper = upper;
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    lower = m_hWnd ? m_hWnd->lower : 0;
    upper = m_hWnd ? m_hWnd->upper : 0;
}

void CSpinButtonCtrl::Step(int delta) {
    if (platform::SpinArrows* arrows = Arrows(m_hWnd))
        arrows->Step(delta);
}
