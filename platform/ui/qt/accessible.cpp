#include "platform/ui/qt/accessible.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/crt.h"
#include "platform/core/string_table.h"
#include "platform/ui/qt/host.h"
#include "platform/ui/qt/list_adapter.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/static_adapter.h"
#include "platform/ui/qt/updown_adapter.h"
#include "platform/ui/window_strings.h"

namespace platform {
namespace {

// A dialog's texts that label no control, in template order: what the dialog says.
QString UnrelatedLabelTexts(const QWidget& dialog) {
    QStringList texts;
    if (const WindowData* window = WindowFromWidget(&dialog))
        for (const auto& child : window->children)
            if (const auto* label = AdapterOf<StaticAdapter>(child.get()))
                if (const QString text = label->DialogText(); !text.isEmpty())
                    texts << text;
    return texts.join(QLatin1Char('\n'));
}

class DialogAccessible : public QAccessibleWidget {
  public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override {
        // Without a description of its own, a dialog is described by what it says.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return UnrelatedLabelTexts(*widget());
        return QAccessibleWidget::text(t);
    }
};

// The number field of an up-down control: a spin button whose value is the number it
// shows, in the control's range, and still an editable one-line text.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleValueInterface {
  public:
    explicit SpinFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        switch (t) {
            case QAccessible::TextInterface:
                return static_cast<QAccessibleTextInterface*>(this);
            case QAccessible::EditableTextInterface:
                return static_cast<QAccessibleEditableTextInterface*>(this);
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface*>(this);
            default:
                return QAccessibleWidget::interface_cast(t);
        }
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Edit().text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit().isReadOnly();
        state.editable = !Edit().isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Edit().hasSelectedText()) {
            *start = static_cast<int>(Edit().selectionStart());
            *end = *start + static_cast<int>(Edit().selectedText().size());
        }
    }
    int selectionCount() const override { return Edit().hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit().deselect(); }
    void setSelection(int, int start, int end) override { Edit().setSelection(start, end - start); }
    int cursorPosition() const override { return static_cast<int>(Edit().cursorPosition()); }
    void setCursorPosition(int position) override { Edit().setCursorPosition(position); }
    QString text(int start, int end) const override {
        return Edit().text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit().text().size()); }
    QRect characterRect(int offset) const override {
        // Near enough for a magnifier: the field is one short line of the widget's font.
        const QLineEdit& edit = Edit();
        const QFontMetrics metrics(edit.font());
        const QString shown = edit.text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QRect inside = edit.contentsRect().marginsRemoved(edit.textMargins());
        const int x = inside.left() + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, inside.top() + (inside.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(edit.mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit().cursorPositionAt(Edit().mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { Edit().setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Editing.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (Edit().isReadOnly())
            return;
        QString value = Edit().text();
        value.replace(start, end - start, text);
        Edit().setText(value);
    }

    // The value.
    QVariant currentValue() const override {
        std::uint32_t value = 0;
        if (crt::ScanUnsigned(FromQString(Edit().text()).View(), value))
            return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
        const UpDownAdapter* arrows = Arrows();
        return arrows ? QVariant(arrows->Pos()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        if (UpDownAdapter* arrows = Arrows())
            arrows->SetPos(value.toInt());
    }
    QVariant maximumValue() const override {
        const UpDownAdapter* arrows = Arrows();
        return arrows ? QVariant(std::max(arrows->Lower(), arrows->Upper())) : QVariant();
    }
    QVariant minimumValue() const override {
        const UpDownAdapter* arrows = Arrows();
        return arrows ? QVariant(std::min(arrows->Lower(), arrows->Upper())) : QVariant();
    }
    QVariant minimumStepSize() const override { return 1; }

    // The up-down control that shows its number in this field, if any.
    static UpDownAdapter* ArrowsOf(const QWidget& field) {
        const WindowData* window = WindowFromWidget(&field);
        if (window == nullptr || window->parent == nullptr)
            return nullptr;
        for (const auto& sibling : window->parent->children)
            if (auto* arrows = AdapterOf<UpDownAdapter>(sibling.get());
                arrows != nullptr && arrows->Buddy() == window &&
                (sibling->style & UDS_SETBUDDYINT))
                return arrows;
        return nullptr;
    }

  private:
    QLineEdit& Edit() const { return *static_cast<QLineEdit*>(widget()); }
    UpDownAdapter* Arrows() const { return ArrowsOf(*widget()); }
};

// A list view's cells and its header's: each knows its list and where it stands.
class ListViewAccessible;

class ListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    // row -1 is the header.
    ListCellAccessible(ListView* list, int row, int column)
        : m_list(list), m_row(row), m_column(column) {}

    bool isValid() const override {
        return m_list && m_row < m_list->topLevelItemCount() && m_column < m_list->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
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
        return ToQString(FormatMessageText(pattern, FromQString(heading).View(), text.View()));
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* header = m_list->header();
            const QRect local(header->sectionViewportPosition(m_column), 0,
                              header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        const QRect local = m_list->visualRect(Index());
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
        state.focused = m_list->hasFocus() && m_list->currentIndex() == Index();
        state.active = state.focused;
        if (!m_list->viewport()->rect().intersects(m_list->visualRect(Index())))
            state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // As a table's cell.
    bool isSelected() const override {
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
    QModelIndex Index() const { return m_list->model()->index(m_row, m_column); }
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
    int childCount() const override { return (HeaderRows() + rowCount()) * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || index >= childCount())
            return nullptr;
        return Cell(index / columns - HeaderRows(), index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const ListCellAccessible*>(child);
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
        return row >= 0 ? Cell(row, column) : nullptr;
    }
    int selectedCellCount() const override {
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
        for (const QModelIndex& index : List().selectionModel()->selectedRows())
            rows << index.row();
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
        List().selectionModel()->select(
            List().model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override {
        if (row < 0 || row >= rowCount())
            return false;
        List().selectionModel()->select(List().model()->index(row, 0),
                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Rows or columns came or went: every cell is made anew when next asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override { DropCells(); }

  private:
    ListView& List() const { return *static_cast<ListView*>(widget()); }
    int HeaderRows() const { return List().isHeaderHidden() ? 0 : 1; }
    QAccessibleInterface* Cell(int row, int column) const {
        if (row < -HeaderRows() || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const std::pair key{row, column};
        if (auto it = m_cells.find(key); it != m_cells.end())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it->second))
                return cell;
        // The cache owns the cell from here on; DropCells gives it back.
        auto* cell = new ListCellAccessible(&List(), row, column);
        m_cells[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    void DropCells() {
        for (const auto& [key, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

// An announcement: shown, it is spoken; it takes no room, no input and never the focus.
class Announcement : public QWidget {
  public:
    explicit Announcement(QWidget* dialog) : QWidget(dialog) {
        setObjectName(QStringLiteral("platform.announcement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        // Queried while the base was being built, it was told to be a plain widget.
        RebuildAccessible(*this);
    }
};

// An announcement speaks for the program, not as a part of its dialog: a reader that met
// it inside a dialog would name the dialog before every announcement.
class AnnouncementAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncementAccessible(QWidget* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification) {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* announcement = dynamic_cast<Announcement*>(object))
        return new AnnouncementAccessible(announcement);
    if (auto* dialog = dynamic_cast<DialogHost*>(object))
        return new DialogAccessible(dialog);
    if (auto* list = dynamic_cast<ListView*>(object))
        return new ListViewAccessible(list);
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit != nullptr && SpinFieldAccessible::ArrowsOf(*edit) != nullptr)
        return new SpinFieldAccessible(edit);
    return nullptr;
}

// The handler installed before the layer's, if any: the events go on to it.
QAccessible::UpdateHandler g_beneath = nullptr;

// Hands an event on to the platform, which takes events only while no handler is
// installed.
void ToPlatform(QAccessibleEvent* event) {
    if (g_beneath != nullptr) {
        g_beneath(event);
        return;
    }
    // The table has taken this one in already, before any handler ran; the platform
    // (AT-SPI) does nothing with it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

// The focus as last told: whose, and which child.
QPointer<QObject> g_focusObject;
int g_focusChild = -1;

void FocusToPlatform(QAccessibleEvent* event) {
    // The view may have told of its current cell already, as it took the focus.
    if (event->object() == g_focusObject && event->child() == g_focusChild && event->child() >= 0)
        return;
    g_focusObject = event->object();
    g_focusChild = event->child();
    ToPlatform(event);
}

// The layer's own handling of the events on their way to the platform.
void LayerHandler(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus) {
        ToPlatform(event);
        return;
    }
    // A list view that takes the focus gives it to its current cell: the reader then
    // lands on the cell and says the table around it, rather than the table alone and
    // then, cutting that off, the cell.
    if (auto* list = dynamic_cast<ListView*>(event->object());
        list != nullptr && event->child() < 0 && list->currentIndex().isValid()) {
        const QModelIndex current = list->currentIndex();
        QAccessibleEvent cell(list, QAccessible::Focus);
        cell.setChild((current.row() + (list->isHeaderHidden() ? 0 : 1)) * list->columnCount() +
                      current.column());
        FocusToPlatform(&cell);
        return;
    }
    FocusToPlatform(event);
}

const QObject* g_silenced = nullptr;
QAccessible::UpdateHandler g_outerHandler = nullptr;

void SilencingHandler(QAccessibleEvent* event) {
    if (event->object() == g_silenced)
        return;
    if (g_outerHandler != nullptr)
        g_outerHandler(event);
    else
        ToPlatform(event);
}

}  // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        g_beneath = QAccessible::installUpdateHandler(LayerHandler);
        return true;
    }();
    (void)installed;
}

void RebuildAccessible(QWidget& widget) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void WithoutAccessibleEvents(const QObject& object, const std::function<void()>& change) {
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(SilencingHandler);
    struct Restore {
        QAccessible::UpdateHandler handler;
        const QObject* silenced;
        QAccessible::UpdateHandler outer;
        ~Restore() {
            QAccessible::installUpdateHandler(handler);
            g_silenced = silenced;
            g_outerHandler = outer;
        }
    } restore{previous, g_silenced, g_outerHandler};
    // Events of other objects go where they went before (a test's recorder, say).
    if (previous != SilencingHandler)
        g_outerHandler = previous;
    g_silenced = &object;
    change();
}

void NotifyValueChanged(QWidget& field, int value) {
    QAccessibleValueChangeEvent event(&field, value);
    QAccessible::updateAccessibility(&event);
}

void Announce(QWidget& dialog, const QString& text) {
    // By name: the class has no meta-object of its own to be found by.
    auto* announcement = dynamic_cast<Announcement*>(dialog.findChild<QWidget*>(
        QStringLiteral("platform.announcement"), Qt::FindDirectChildrenOnly));
    if (announcement == nullptr)
        announcement = new Announcement(&dialog);  // the dialog owns it
    // Shown anew each time, so that a repeated text is spoken again.
    announcement->hide();
    announcement->setAccessibleName(text);
    announcement->show();
}

}  // namespace platform
