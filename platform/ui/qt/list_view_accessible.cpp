// What assistive technology is told of a list view in report mode: a table whose cells
// each say their column.
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/string_table.h"
#include "platform/ui/qt/accessible_kinds.h"
#include "platform/ui/qt/list_view.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/window_strings.h"

namespace platform {
namespace {

// A list view's cells and its header's: each knows its list and where it stands.
class ListViewAccessible;

// A cell keeps only a list pointer, a row and a column, and reads everything else from the live
// list when asked. It stands for a position, not an item: if rows shift, the same object describes
// whatever now sits there. ListViewAccessible makes, numbers and deletes these cells.
class ListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    // row -1 is the header.
    ListCellAccessible(ListView* list, int row, int column)
        : m_list(list), m_row(row), m_column(column) {}

    bool isValid() const override {
        // Row -1 passes the row test even in an empty list, so header cells depend only on the
        // column. A cell turns invalid once the list is destroyed or shrinks below its position,
        // and the other methods lean on this check before they dereference m_list.
        return m_list && m_row < m_list->topLevelItemCount() && m_column < m_list->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        // Asking the toolkit returns the interface it has registered for the list, which lets
        // indexOfChild recognise its own cells by comparing pointers.
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QString text(QAccessible::Text t) const override {
        // Only the name is answered. Requests for a value or description get an empty string, as
        // does a cell whose position is gone.
        if (t != QAccessible::Name || !isValid())
            return {};
        const QString heading = m_list->headerItem()->text(m_column);
        if (m_row < 0)
            return heading;
        // Every cell says its column, and an empty one says so: read row by row or cell by
        // cell, nothing is left out and nothing needs the header.
        const QString shown = m_list->topLevelItem(m_row)->text(m_column);
        const CString pattern = LoadString(IDS_ACCESSIBLE_CELL);
        const CString text =
            shown.isEmpty() ? LoadString(IDS_ACCESSIBLE_EMPTY_CELL) : FromQString(shown);
        // The heading fills the pattern's first place and the content its second, so the string
        // resource must take them in that order.
        return ToQString(FormatMessageText(pattern, FromQString(heading).View(), text.View()));
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* header = m_list->header();
            // The section's position already allows for horizontal scrolling and is relative to
            // the header's viewport, so that viewport has to do the mapping to the screen.
            const QRect local(header->sectionViewportPosition(m_column), 0,
                              header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        const QRect local = m_list->visualRect(Index());
        // visualRect counts from the viewport's corner, not the list's. Mapping through the list
        // itself would be off by the header and frame.
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (m_row < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // The current cell survives when the list loses the keyboard, so both conditions are
        // needed. Selection is reported apart from focus: a cell can have either without the
        // other.
        state.focused = m_list->hasFocus() && m_list->currentIndex() == Index();
        state.active = state.focused;
        // A partly visible cell still intersects the viewport and counts as on screen. An empty
        // rectangle intersects nothing, so it counts as off screen.
        if (!m_list->viewport()->rect().intersects(m_list->visualRect(Index())))
            state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The result travels as void*, which loses the type. The cast must come first because the
        // table cell base lies at a different address from the object's first base.
        return t == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // As a table's cell.
    bool isSelected() const override {
        // The order matters: the header has no model index to test, and isValid must hold before
        // m_list is used.
        return m_row >= 0 && isValid() && m_list->selectionModel()->isSelected(Index());
    }
    // The cell's name says its column already.
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    // Call this only with a live list. For the header's row -1 the model returns an invalid index.
    QModelIndex Index() const { return m_list->model()->index(m_row, m_column); }
    // Clears itself when the list is destroyed, so a cell that outlives its list reports invalid
    // rather than reading freed memory.
    QPointer<ListView> m_list;
    int m_row;
    int m_column;
};

// A list view in report mode as the table it shows: a row of column headers, then the
// winners' rows. Children are numbered row by row, header first, as the view numbers them
// in its own focus and selection events.
class ListViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit ListViewAccessible(ListView* list) : QAccessibleWidget(list, QAccessible::Table) {}
    ~ListViewAccessible() override { DropCells(); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    // With a visible header, 2 rows and 3 columns this gives (1 + 2) * 3 = 9; with the header
    // hidden, 6.
    int childCount() const override { return (HeaderRows() + rowCount()) * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        // This also guards the division below: with no columns childCount is 0, so every index is
        // turned away first.
        if (index < 0 || index >= childCount())
            return nullptr;
        // With 3 columns and a visible header, child 4 is 4 / 3 - 1 = row 0, column 4 % 3 = 1, and
        // child 0 is row -1, the first heading.
        return Cell(index / columns - HeaderRows(), index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const ListCellAccessible*>(child);
        // A cell of another list is refused, since its position would give a plausible but wrong
        // number here. A null child fails the cast and also gets -1.
        if (cell == nullptr || cell->parent() != static_cast<const QAccessibleInterface*>(this))
            return -1;
        return (cell->rowIndex() + HeaderRows()) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = List().currentIndex();
        return List().hasFocus() && current.isValid() ? Cell(current.row(), current.column())
                                                      : nullptr;
    }

    // As a table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Table rows leave out the header, so -1 is refused here although Cell would accept it.
        // Headings are reached through child.
        return row >= 0 ? Cell(row, column) : nullptr;
    }
    int selectedCellCount() const override {
        // Counts cells, not rows: one fully selected row in a list of 3 columns counts 3.
        return static_cast<int>(List().selectionModel()->selectedIndexes().size());
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : List().selectionModel()->selectedIndexes())
            if (QAccessibleInterface* cell = Cell(index.row(), index.column()))
                cells << cell;
        return cells;
    }
    QString columnDescription(int column) const override {
        return column >= 0 && column < columnCount() ? List().headerItem()->text(column)
                                                     : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return List().columnCount(); }
    int rowCount() const override { return List().topLevelItemCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        // The selection model names a row here only when all its columns are selected.
        for (const QModelIndex& index : List().selectionModel()->selectedRows())
            rows << index.row();
        // The model lists rows in no promised order; sorting gives the caller ascending ones.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return List().selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override {
        if (row < 0 || row >= rowCount())
            return false;
        // Replaces any earlier selection. The Rows flag widens the column 0 index to the whole
        // row, and the current cell, and so the focus, stays where it was.
        List().selectionModel()->select(
            List().model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override {
        if (row < 0 || row >= rowCount())
            return false;
        // Takes only this row out and leaves the rest of the selection alone.
        List().selectionModel()->select(List().model()->index(row, 0),
                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Rows or columns came or went: every cell is made anew when next asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override { DropCells(); }

  private:
    // The cast is unchecked: it holds because the constructor accepts nothing but a ListView. The
    // list must still be alive.
    ListView& List() const { return *static_cast<ListView*>(widget()); }
    // Read afresh each time: showing or hiding the header shifts the child number of every row by
    // one row's worth of columns. Cached cells are unaffected, as they are keyed by row.
    int HeaderRows() const { return List().isHeaderHidden() ? 0 : 1; }
    QAccessibleInterface* Cell(int row, int column) const {
        // The lower bound is -1 with a visible header and 0 with a hidden one, so a hidden header
        // yields no cells.
        if (row < -HeaderRows() || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const std::pair key{row, column};
        if (auto it = m_cells.find(key); it != m_cells.end())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it->second))
                return cell;
        // The cache owns the cell from here on; DropCells gives it back.
        auto* cell = new ListCellAccessible(&List(), row, column);
        // Replaces the stored id if the old one no longer leads to an interface. Registering lets
        // the toolkit find the cell by id, as it has no QObject to be found by.
        m_cells[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    // Deletes the cell objects themselves, so pointers handed out earlier by child or cellAt must
    // not be used afterwards.
    void DropCells() {
        for (const auto& [key, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }
    // Mutable because const lookups fill it on demand. Keys are row and column, with row -1 for
    // headings.
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

}  // namespace

// Null and any object other than a ListView give nullptr.
QAccessibleInterface* ListViewAccessibleFor(QObject* object) {
    auto* list = dynamic_cast<ListView*>(object);
    return list ? new ListViewAccessible(list) : nullptr;
}

std::optional<int> FocusedListCell(const QAccessibleEvent& event) {
    // A list view that takes the focus gives it to its current cell: the reader then lands
    // on the cell and says the table around it, rather than the table alone and then,
    // cutting that off, the cell.
    const auto* list = dynamic_cast<const ListView*>(event.object());
    // An event that already names a child is left as it is, and a list without a current cell has
    // nothing to redirect to.
    if (event.type() != QAccessible::Focus || list == nullptr || event.child() >= 0 ||
        !list->currentIndex().isValid())
        return std::nullopt;
    const QModelIndex current = list->currentIndex();
    // Must match the numbering in ListViewAccessible::indexOfChild. With 3 columns and a visible
    // header, row 2, column 0 gives (2 + 1) * 3 + 0 = 9.
    return (current.row() + (list->isHeaderHidden() ? 0 : 1)) * list->columnCount() +
           current.column();
}

}  // namespace platform
