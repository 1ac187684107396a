// What assistive technology does with the main dialog's controls beyond reading them: a
// screen reader or an on-screen keyboard selects, moves the caret and edits the count
// field through its text interfaces and presses its arrows, a magnifier follows the characters and
// the cells by their rectangles, and a reader selects the winners' rows through the table
// interface. Each must act on the control the user sees, or say what it holds there.
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <string>

#include "qt_harness.h"

using namespace testing_ui;

namespace {

QString Name(QAccessibleInterface* i) {
    return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}
// A widget's own area on the screen.
QRect GlobalRect(const QWidget& widget) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

class AssistiveUseTest : public QtDialogTest {
  protected:
    AssistiveUseTest() { QAccessible::setActive(true); }
    std::string Roster() const {
        return dir.Write("r.csv",
                         "No,Name,Chn Name,Tel,Flag,Club\n"
                         "1,Ann,安,555-0101,,Chess\n2,Bo,博,555-0102,,Go\n"
                         "3,Cy,,555-0103,,Go\n");
    }
};

}  // namespace

TEST_F(AssistiveUseTest, CountFieldIsSelectedAndEditedThroughItsTextInterfaces) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        auto* field = qobject_cast<QLineEdit*>(platform::testing::WidgetOf(count.m_hWnd));
        ASSERT_NE(field, nullptr);
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(i, nullptr);
        QAccessibleTextInterface* text = i->textInterface();
        QAccessibleEditableTextInterface* editable = i->editableTextInterface();
        QAccessibleValueInterface* value = i->valueInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(editable, nullptr);
        ASSERT_NE(value, nullptr);
        count.SetWindowText(CString(u"10"));

        // The selection is the field's own, both ways.
        int start = -1;
        int end = -1;
        text->setSelection(0, 0, 2);
        EXPECT_EQ(field->selectedText(), QStringLiteral("10"));
        EXPECT_EQ(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 2);
        text->selection(1, &start, &end);
        EXPECT_EQ(start, end) << "there is one selection only";
        text->removeSelection(0);
        EXPECT_FALSE(field->hasSelectedText());
        EXPECT_EQ(text->selectionCount(), 0);
        text->selection(0, &start, &end);
        EXPECT_EQ(start, end);
        text->addSelection(1, 2);
        EXPECT_EQ(field->selectedText(), QStringLiteral("0"));
        field->deselect();
        field->setSelection(1, 1);
        text->selection(0, &start, &end);
        EXPECT_EQ(start, 1) << "a selection the user made is told as it stands";
        EXPECT_EQ(end, 2);

        // The caret, and the text by range.
        text->setCursorPosition(1);
        EXPECT_EQ(field->cursorPosition(), 1);
        EXPECT_EQ(text->cursorPosition(), 1);
        text->scrollToSubstring(2, 2);
        EXPECT_EQ(field->cursorPosition(), 2) << "scrolled to, the caret stands there";
        EXPECT_EQ(text->text(0, 1), QStringLiteral("1"));
        EXPECT_EQ(text->text(1, 2), QStringLiteral("0"));
        start = end = -1;
        EXPECT_EQ(text->attributes(1, &start, &end), QString());
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 1);

        // Each character where it is shown, one after the other, inside the field; and a
        // point on a character leads back to it.
        const QRect first = text->characterRect(0);
        const QRect second = text->characterRect(1);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(second.isEmpty());
        EXPECT_TRUE(GlobalRect(*field).contains(first));
        EXPECT_TRUE(GlobalRect(*field).contains(second));
        EXPECT_GE(second.left(), first.right()) << "the second character stands after the first";
        EXPECT_EQ(first.top(), second.top());
        EXPECT_TRUE(text->characterRect(2).isEmpty()) << "past the end";
        EXPECT_TRUE(text->characterRect(-1).isEmpty());
        EXPECT_EQ(text->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);

        // Editing changes what the field shows; the value follows.
        editable->replaceText(0, 2, QStringLiteral("7"));
        EXPECT_EQ(count.GetWindowText(), u"7");
        EXPECT_EQ(value->currentValue().toInt(), 7);
        editable->insertText(0, QStringLiteral("1"));
        EXPECT_EQ(count.GetWindowText(), u"17");
        editable->deleteText(0, 1);
        EXPECT_EQ(count.GetWindowText(), u"7");
        EXPECT_EQ(value->minimumStepSize().toInt(), 1);

        // A field that holds no number has the arrows' value.
        value->setCurrentValue(4);
        editable->deleteText(0, text->characterCount());
        EXPECT_EQ(count.GetWindowText(), u"");
        EXPECT_EQ(value->currentValue().toInt(), 4);

        // A read-only field is not changed by editing from outside either.
        count.SetWindowText(CString(u"5"));
        field->setReadOnly(true);
        EXPECT_TRUE(i->state().readOnly);
        EXPECT_FALSE(i->state().editable);
        editable->insertText(0, QStringLiteral("9"));
        EXPECT_EQ(count.GetWindowText(), u"5");
        editable->deleteText(0, 1);
        EXPECT_EQ(count.GetWindowText(), u"5");
        field->setReadOnly(false);
        EXPECT_TRUE(i->state().editable);
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AssistiveUseTest, WinnersRowsAreSelectedAndLocatedThroughTheTable) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        DrawWinners(3);
        ASSERT_EQ(winners.GetItemCount(), 3);
        auto* view = qobject_cast<QAbstractItemView*>(platform::testing::WidgetOf(winners.m_hWnd));
        ASSERT_NE(view, nullptr);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(list, nullptr);
        QAccessibleTableInterface* table = list->tableInterface();
        ASSERT_NE(table, nullptr);
        const auto selected = [&](int row) { return view->selectionModel()->isRowSelected(row); };

        // A row selected by assistive technology is selected in the view, all its cells.
        view->clearSelection();
        EXPECT_EQ(table->selectedRowCount(), 0);
        ASSERT_TRUE(table->selectRow(1));
        EXPECT_TRUE(selected(1));
        EXPECT_FALSE(selected(0));
        EXPECT_TRUE(table->isRowSelected(1));
        EXPECT_EQ(table->selectedRows(), QList<int>{1});
        EXPECT_EQ(table->selectedRowCount(), 1);
        EXPECT_EQ(table->selectedCellCount(), 5);
        const QList<QAccessibleInterface*> cells = table->selectedCells();
        ASSERT_EQ(cells.size(), 5);
        for (QAccessibleInterface* cell : cells) {
            ASSERT_NE(cell->tableCellInterface(), nullptr);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
            EXPECT_TRUE(cell->tableCellInterface()->isSelected());
            EXPECT_TRUE(cell->state().selected);
        }
        ASSERT_TRUE(table->selectRow(2)) << "selecting a row replaces the selection";
        EXPECT_EQ(table->selectedRows(), QList<int>{2});
        ASSERT_TRUE(table->unselectRow(2));
        EXPECT_FALSE(selected(2));
        EXPECT_EQ(table->selectedCellCount(), 0);
        // Rows that are not there, and the columns, which are never selected on their own.
        for (int row : {-1, 3}) {
            SCOPED_TRACE(row);
            EXPECT_FALSE(table->selectRow(row));
            EXPECT_FALSE(table->unselectRow(row));
        }
        EXPECT_FALSE(table->selectColumn(0));
        EXPECT_FALSE(table->unselectColumn(0));
        EXPECT_FALSE(table->isColumnSelected(0));
        EXPECT_EQ(table->selectedColumnCount(), 0);
        EXPECT_TRUE(table->selectedColumns().isEmpty());
        EXPECT_EQ(table->selectedRowCount(), 0);
        // Nothing beside the rows: no caption, no summary, no row names, no header row to
        // reach as a row, no column past the last.
        EXPECT_EQ(table->caption(), nullptr);
        EXPECT_EQ(table->summary(), nullptr);
        EXPECT_EQ(table->rowDescription(0), QString());
        EXPECT_EQ(table->columnDescription(5), QString());
        EXPECT_EQ(table->cellAt(-1, 0), nullptr);
        EXPECT_EQ(table->cellAt(0, 5), nullptr);
        EXPECT_EQ(list->child(-1), nullptr);
        EXPECT_EQ(list->child(list->childCount()), nullptr);

        // Each cell where the view shows it, its heading above it in the header.
        QAccessibleInterface* cell = table->cellAt(1, 2);
        QAccessibleInterface* heading = list->child(2);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(cell->window(), window->windowHandle());
        EXPECT_EQ(cell->parent(), list);
        EXPECT_EQ(cell->tableCellInterface()->table(), list);
        EXPECT_EQ(cell->childCount(), 0);
        EXPECT_EQ(cell->child(0), nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowExtent(), 1);
        EXPECT_EQ(cell->tableCellInterface()->columnExtent(), 1);
        EXPECT_TRUE(cell->tableCellInterface()->columnHeaderCells().isEmpty())
            << "the cell's name says its column already";
        const QRect cellRect = cell->rect();
        const QRect headingRect = heading->rect();
        ASSERT_FALSE(cellRect.isEmpty());
        ASSERT_FALSE(headingRect.isEmpty());
        EXPECT_TRUE(GlobalRect(*view->viewport()).contains(cellRect));
        EXPECT_EQ(headingRect.left(), cellRect.left()) << "the heading stands over its column";
        EXPECT_EQ(headingRect.width(), cellRect.width());
        EXPECT_LE(headingRect.bottom(), cellRect.top());
        EXPECT_LT(table->cellAt(0, 2)->rect().top(), cellRect.top()) << "rows in order";
        EXPECT_FALSE(heading->state().selectable) << "a heading is not a row's cell";
        EXPECT_TRUE(cell->state().selectable);
        EXPECT_FALSE(cell->state().offscreen);

        // The focus, in the list, is on the current cell.
        EXPECT_EQ(list->focusChild(), nullptr) << "the list has no focus yet";
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(2, 1));
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused, table->cellAt(2, 1));
        EXPECT_TRUE(focused->state().focused);
        EXPECT_FALSE(cell->state().focused);
        EXPECT_EQ(Name(focused).toStdString(), "Name: " + Cell(2, 1));
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AssistiveUseTest, CountArrowsAreButtonsThatStepTheCountWhenPressed) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        QWidget* arrows = platform::testing::WidgetOf(spin.m_hWnd);
        ASSERT_NE(arrows, nullptr);
        const auto arrow = [&](const QString& name) -> QAccessibleActionInterface* {
            for (QToolButton* button : arrows->findChildren<QToolButton*>()) {
                QAccessibleInterface* i = QAccessible::queryAccessibleInterface(button);
                if (i != nullptr && i->role() == QAccessible::Button && Name(i) == name)
                    return i->actionInterface();
            }
            return nullptr;
        };
        QAccessibleActionInterface* up = arrow(QStringLiteral("Up"));
        QAccessibleActionInterface* down = arrow(QStringLiteral("Down"));
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        // Pressed as a switch user or a reader's command presses them: each press one step,
        // within the range.
        struct Press {
            QAccessibleActionInterface* button;
            const char16_t* shown;
        };
        for (const Press& press : {Press{up, u"2"}, Press{up, u"3"}, Press{down, u"2"},
                                   Press{down, u"1"}, Press{down, u"1"}}) {
            press.button->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(count.GetWindowText(), press.shown);
        }
    });
    EXPECT_TRUE(m_bodyRan);
}
