#include "platform/ui/qt/list_view.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform {

namespace {
// Assistive technology counts the rows the view has laid out, and the toolkit lays them
// out only before the next paint: without this a new row stays unseen by it until then.
void KeepRowsCurrent(QTreeWidget& list) {
    list.doItemsLayout();
}

// A cell shows the start of its text on one line, and its tip the same as plain text; the
// whole text, when that differs, is kept beside them for GetItemText.
constexpr int kWholeTextRole = Qt::UserRole;
void SetCell(QTreeWidgetItem& row, int column, const CString& text, bool tip) {
    const QString shown = ShownLine(text, kCellShownUnits);
    row.setText(column, shown);
    const bool same =
        static_cast<qsizetype>(text.GetLength()) == shown.size() &&
        text.View() == std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()),
                                           static_cast<std::size_t>(shown.size()));
    row.setData(column, kWholeTextRole, same ? QVariant() : QVariant(ToQString(text)));
    row.setToolTip(column, tip && !text.IsEmpty() ? PlainToolTip(text) : QString());
}
}  // namespace

void ListView::focusInEvent(QFocusEvent* e) {
    QTreeWidget::focusInEvent(e);
    // Reached by keyboard, the list always has a current row, the first at the start: the
    // first arrow key moves on from the row the reader was told of, never past it.
    if (e->reason() != Qt::MouseFocusReason && !currentIndex().isValid() && topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void ListView::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (HWND self = WindowFromWidget(this); letterOrDigit && self != nullptr && self->parent) {
        NMLVKEYDOWN note;
        note.hdr = NMHDR{self, static_cast<UINT_PTR>(self->id), LVN_KEYDOWN};
        note.wVKey = static_cast<std::uint16_t>(key);  // the same codes as virtual keys
        QPointer<ListView> alive(this);
        Dispatch(self->parent, WM_NOTIFY, static_cast<WPARAM>(self->id),
                 reinterpret_cast<LPARAM>(&note));
        if (!alive)
            return;
    }
    if (e->matches(QKeySequence::Copy)) {
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

ListAdapter::ListAdapter(const WindowData& window, QWidget* parent) : m_list(new ListView(parent)) {
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode((window.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnCount(0);
    m_list->setHeaderLabels({});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

std::optional<LRESULT> ListAdapter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != LVM_SETEXTENDEDLISTVIEWSTYLE)
        return std::nullopt;
    const DWORD previous = m_extendedStyle;
    const auto mask = static_cast<DWORD>(wParam);
    const auto value = static_cast<DWORD>(lParam);
    m_extendedStyle = mask == 0 ? value : (previous & ~mask) | (value & mask);
    const bool fullRow = m_extendedStyle & LVS_EX_FULLROWSELECT;
    m_list->header()->setSectionsMovable(m_extendedStyle & LVS_EX_HEADERDRAGDROP);
    m_list->setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectItems);
    m_list->setAllColumnsShowFocus(fullRow);
    return previous;
}

void ListAdapter::Placed() {
    // Whatever the toolkit told assistive technology while the widget was being built, it
    // is the layer's kind of control from now on.
    RebuildAccessible(*m_list);
}

int ListAdapter::InsertColumn(int column, const CString& heading, int width) {
    const int count = m_list->columnCount();
    column = std::clamp(column, 0, count);
    QStringList headings;
    for (int i = 0; i < count; ++i)
        headings << m_list->headerItem()->text(i);
    headings.insert(column, ToQString(heading));
    m_columnWidths.insert(m_columnWidths.begin() + column, width < 0 ? 100 : width);
    m_list->setColumnCount(count + 1);
    m_list->setHeaderLabels(headings);
    for (int i = 0; i <= count; ++i)
        m_list->setColumnWidth(i, m_columnWidths[static_cast<std::size_t>(i)]);
    return column;
}

int ListAdapter::ItemCount() const {
    return m_list->topLevelItemCount();
}

int ListAdapter::InsertItem(int item, const CString& text) {
    item = std::clamp(item, 0, m_list->topLevelItemCount());
    auto* row = new QTreeWidgetItem();  // the list owns it once inserted
    SetCell(*row, 0, text, m_extendedStyle & LVS_EX_INFOTIP);
    m_list->insertTopLevelItem(item, row);
    KeepRowsCurrent(*m_list);
    return item;
}

bool ListAdapter::SetItemText(int item, int subItem, const CString& text) {
    if (item < 0 || item >= m_list->topLevelItemCount() || subItem < 0 ||
        subItem >= m_list->columnCount())
        return false;
    SetCell(*m_list->topLevelItem(item), subItem, text, m_extendedStyle & LVS_EX_INFOTIP);
    return true;
}

CString ListAdapter::ItemText(int item, int subItem) const {
    if (item < 0 || item >= m_list->topLevelItemCount())
        return {};
    const QTreeWidgetItem* row = m_list->topLevelItem(item);
    const QVariant whole = row->data(subItem, kWholeTextRole);
    return FromQString(whole.isValid() ? whole.toString() : row->text(subItem));
}

void ListAdapter::DeleteAllItems() {
    m_list->clear();
    KeepRowsCurrent(*m_list);
}

}  // namespace platform

namespace {
platform::ListAdapter* List(HWND hWnd) {
    return platform::AdapterOf<platform::ListAdapter>(hWnd);
}
}  // namespace

int CListCtrl::InsertColumn(int column, const CString& heading, int, int width, int) {
    platform::ListAdapter* list = List(m_hWnd);
    return list ? list->InsertColumn(column, heading, width) : -1;
}

int CListCtrl::GetItemCount() const {
    const platform::ListAdapter* list = List(m_hWnd);
    return list ? list->ItemCount() : 0;
}

int CListCtrl::InsertItem(int item, const CString& text) {
    platform::ListAdapter* list = List(m_hWnd);
    return list ? list->InsertItem(item, text) : -1;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    platform::ListAdapter* list = List(m_hWnd);
    return list != nullptr && list->SetItemText(item, subItem, text);
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    const platform::ListAdapter* list = List(m_hWnd);
    return list ? list->ItemText(item, subItem) : CString();
}

BOOL CListCtrl::DeleteAllItems() {
    platform::ListAdapter* list = List(m_hWnd);
    if (list == nullptr)
        return FALSE;
    list->DeleteAllItems();
    return TRUE;
}
