// The dialogs through the toolkit's accessibility interface: what a screen reader would
// announce for each control of the main dialog, and how the platform finds an edit's label
// in any template.
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <initializer_list>
#include <utility>

#include "platform/ui/dialog.h"
#include "qt_harness.h"
#include "recorder.h"

using namespace testing_ui;

namespace {
// A null widget gives a null interface, so a control that was not created shows up as a failed
// ASSERT_NE in the test and not as a crash here.
QAccessibleInterface* Interface(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}
// Goes from the wrapper's window handle to the toolkit widget behind it, so the tests ask the same
// object that a screen reader would reach.
QAccessibleInterface* Interface(const CWnd& control) {
    return Interface(platform::testing::WidgetOf(control.m_hWnd));
}
// The placeholder differs from an empty name on purpose: tests that expect QString() for an
// unlabelled control would otherwise also pass when the control has no interface at all.
QString Name(QAccessibleInterface* i) {
    return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}
// The widget that the Label relation of an interface points to.
QObject* LabelledBy(QAccessibleInterface* i) {
    if (i == nullptr)
        return nullptr;
    // Each relation is a pair of the other interface and the kind of relation. Only the first
    // match is returned, so a second label tied to the same control would go unnoticed here.
    const auto relations = i->relations(QAccessible::Label);
    return relations.isEmpty() ? nullptr : relations.first().first->object();
}
}  // namespace

class AccessibleTest : public QtDialogTest {
  protected:
    // Qt holds back many accessibility updates until it believes that assistive technology is
    // listening, and nothing is in a test run. Switching it on in the constructor has it in force
    // before a test body creates its dialog.
    AccessibleTest() { QAccessible::setActive(true); }
    void Draw() {
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        clock.Advance(CLumivoDlg::kTickMs);
    }
    std::string Roster() const {
        // Two records behind a header line. The two commas in a row leave Flag as an empty field,
        // so Club stays the sixth: "1,Ann,安,555-0101,,Chess" is cut into six pieces, the fifth
        // empty.
        return dir.Write("r.csv",
                         "No,Name,Chn Name,Tel,Flag,Club\n"
                         "1,Ann,安,555-0101,,Chess\n2,Bo,博,555-0102,,Go\n");
    }
};

TEST_F(AccessibleTest, EditsAreNamedByTheLabelsAboveThem) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        QAccessibleInterface* readoutI = Interface(readout);
        QAccessibleInterface* countI = Interface(count);
        // Inside the lambda a failed ASSERT returns from the lambda only; the test goes on after
        // Run. These two guard the dereferences that follow.
        ASSERT_NE(readoutI, nullptr);
        ASSERT_NE(countI, nullptr);
        EXPECT_EQ(readoutI->role(), QAccessible::EditableText);
        EXPECT_TRUE(readoutI->state().readOnly);
        // The two colons are different characters: the readout's label ends in the full-width one,
        // the count's in the ASCII one. The name is the label's text with its colon, so a template
        // edit that changes either must be repeated here.
        EXPECT_EQ(Name(readoutI), QStringLiteral("Name："));
        EXPECT_EQ(Name(countI), QStringLiteral("Count:"));

        // The cast gives null both when there is no Label relation and when the relation points to
        // something other than a QLabel, so the ASSERT below covers both.
        auto* nameLabel = qobject_cast<QLabel*>(LabelledBy(readoutI));
        auto* countLabel = qobject_cast<QLabel*>(LabelledBy(countI));
        ASSERT_NE(nameLabel, nullptr) << "the readout is labelled by a label";
        ASSERT_NE(countLabel, nullptr) << "the count field is labelled by a label";
        EXPECT_EQ(nameLabel->text(), QStringLiteral("Name："));
        EXPECT_EQ(countLabel->text(), QStringLiteral("Count:"));
        EXPECT_EQ(nameLabel->buddy(), platform::testing::WidgetOf(readout.m_hWnd));
        EXPECT_EQ(countLabel->buddy(), platform::testing::WidgetOf(count.m_hWnd));

        // The value is what the field holds, apart from its name.
        readout.SetWindowText(CString(u"12 Ann"));
        // The interface was fetched before the text changed and is asked again without a new
        // query, which checks that it reads the field live.
        EXPECT_EQ(readoutI->text(QAccessible::Value), QStringLiteral("12 Ann"));
        EXPECT_EQ(Name(readoutI), QStringLiteral("Name："));
    });
    // The expectations sit in a callback; without this check a run that did not reach them would
    // still pass.
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AccessibleTest, EveryButtonIsNamedByItsTextAndDescribedInWords) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        struct Case {
            CButton* button;
            const char16_t* text;
            const char* description;  // what a voice without Chinese can still say
        };
        for (const Case& c : {Case{&start, u"开始Lumivo", "Start the draw"},
                              Case{&stop, u"结束", "Stop: fix the winner"},
                              Case{&close, u"关闭", "Close Lumivo"}}) {
            QAccessibleInterface* i = Interface(*c.button);
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(i->role(), QAccessible::Button);
            EXPECT_EQ(Name(i), QString::fromStdU16String(c.text));
            EXPECT_EQ(i->text(QAccessible::Description).toStdString(), c.description);
            EXPECT_EQ(c.button->GetWindowText(), c.text) << "the visible text stays";
        }
        // Every push button of the window, whatever its template lists.
        const auto buttons = window->findChildren<QPushButton*>();
        // Three is the number of cases above, so a button added to the dialog fails here until it
        // gets a case, and with it a description.
        EXPECT_EQ(buttons.size(), 3);
        for (QPushButton* b : buttons) {
            EXPECT_FALSE(b->text().isEmpty());
            // The comparison is with the raw caption, which would still contain a mnemonic's
            // ampersand, so it suits captions without one.
            EXPECT_EQ(Name(Interface(b)), b->text());
        }
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AccessibleTest, CountIsASpinButtonOverItsRange) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        QWidget* field = platform::testing::WidgetOf(count.m_hWnd);
        QAccessibleInterface* i = Interface(field);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), QAccessible::SpinBox);
        EXPECT_EQ(Name(i), QStringLiteral("Count:"));
        // The value interface is what carries the range and the current number; the role alone
        // would promise a spin button that cannot be read or set as one.
        QAccessibleValueInterface* value = i->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), 1);
        EXPECT_EQ(value->maximumValue().toInt(), 10);
        EXPECT_EQ(value->currentValue().toInt(), 1);
        ASSERT_NE(i->textInterface(), nullptr) << "still a text to read and edit";
        // The end offset is the character count, so the whole content is read: text(0, 1) gives
        // "1".
        EXPECT_EQ(i->textInterface()->text(0, i->textInterface()->characterCount()),
                  QStringLiteral("1"));

        // Each step is told once, as the new value.
        count.SetFocus();
        struct Step {
            const char* name;
            Qt::Key key;
            const char* shown;
        };
        // The steps build on each other from the initial 1: 2, 3, 2, 1, and then 1 again, since
        // the value does not wrap round to 10. The last key changes nothing but is still expected
        // to be told, so that the user hears where the range ends.
        const Step steps[] = {{"up", Qt::Key_Up, "2"},
                              {"up again", Qt::Key_Up, "3"},
                              {"down", Qt::Key_Down, "2"},
                              {"down to the bottom", Qt::Key_Down, "1"},
                              {"down at the bottom", Qt::Key_Down, "1"}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The record is shared by everything that runs in this process; clearing it before
            // each key leaves only what that key caused.
            a11y::Recorded().clear();
            QTest::keyClick(field, step.key);
            EXPECT_EQ(count.GetWindowText().ToUtf8(), step.shown);
            EXPECT_EQ(value->currentValue().toString().toStdString(), step.shown);
            std::vector<std::string> told;
            for (const a11y::SeenEvent& e : a11y::Recorded())
                if (e.type == QAccessible::ValueChanged && e.object == field)
                    told.push_back(e.value.toStdString());
            // Comparing the whole list catches a missing announcement as well as a doubled one.
            EXPECT_EQ(told, std::vector<std::string>{step.shown});
            EXPECT_EQ(a11y::TextEventsOf(field), 0) << "not told again as an edit";
        }

        // A value set by assistive technology stays in the range and shows.
        value->setCurrentValue(12);
        // 12 lies above the maximum, so it is brought down to 10, and the field's text follows the
        // value.
        EXPECT_EQ(count.GetWindowText(), u"10");
        // What the user types is heard as typing.
        a11y::Recorded().clear();
        // Backspace takes the 0 off "10", which relies on the cursor standing at the end of the
        // text after the value was set.
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(count.GetWindowText(), u"1");
        // Unlike a step, typing must raise text events. Their number is left open, because one
        // edit may be reported as several.
        EXPECT_GT(a11y::TextEventsOf(field), 0);
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AccessibleTest, WindowsAreDialogsDescribedByWhatTheySay) {
    CLumivoDlg dlg;
    Run(dlg, Roster(), [&] {
        QAccessibleInterface* main = Interface(window);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->role(), QAccessible::Dialog);
        EXPECT_EQ(Name(main), QStringLiteral("Lumivo"));
        EXPECT_EQ(main->text(QAccessible::Description), QString())
            << "its labels name its edits: nothing else to say";

        bool seen = false;
        // Queued before the message is sent, because the About box is modal: SendMessage
        // dispatches at once and does not return until the box closes. The timer fires in the
        // box's own event loop, the only place where the open box can be examined.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || top->windowTitle() != QStringLiteral("About Lumivo"))
                    continue;
                seen = true;
                QAccessibleInterface* about = Interface(top);
                ASSERT_NE(about, nullptr);
                EXPECT_EQ(about->role(), QAccessible::Dialog);
                EXPECT_EQ(Name(about), QStringLiteral("About Lumivo"));
                EXPECT_EQ(about->text(QAccessible::Description),
                          QStringLiteral("Lumivo, Version 1.0\n© 2026 the Lumivo developers"));
                // Tied to the dialog they describe, its texts are not read again as loose
                // ones.
                for (QLabel* label : top->findChildren<QLabel*>()) {
                    // A label without text has nothing to add to the description, so no relation
                    // is asked of it.
                    if (label->text().isEmpty())
                        continue;
                    SCOPED_TRACE(label->text().toStdString());
                    const auto relations = Interface(label)->relations();
                    ASSERT_EQ(relations.size(), 1);
                    // Comparing pointers works because Qt caches one interface per object, so the
                    // relation leads to the same one that was queried for the dialog.
                    EXPECT_EQ(relations.first().first, about);
                }
                // Comes after all the checks, since it closes the box and so lets the SendMessage
                // below return.
                QTest::keyClick(top, Qt::Key_Escape);
            }
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_TRUE(seen) << "the About box opened";
        // Back in the main window, whatever hands the activation on (or nothing does).
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), window);
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(AccessibleTest, WinnersListIsATableOfNamedCells) {
    CLumivoDlg dlg;
    // No Chinese names: every winner's Chn Name cell is empty.
    const std::string roster = dir.Write("r.csv",
                                         "No,Name,Chn Name,Tel,Flag,Club\n"
                                         "1,Ann,,555-0101,,Chess\n2,Bo,,555-0102,,Go\n"
                                         "3,Cy,,555-0103,,Go\n");
    Run(dlg, roster, [&] {
        QAccessibleInterface* list = Interface(winners);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::Table);
        EXPECT_EQ(Name(list), QStringLiteral("Winners"));
        QAccessibleTableInterface* table = list->tableInterface();
        ASSERT_NE(table, nullptr) << "the list is exposed as a table";
        // Five headings for the file's six columns: Flag is not shown in the list.
        const QStringList headings = {"No", "Name", "Chn Name", "Tel", "Club"};
        ASSERT_EQ(table->columnCount(), 5);
        EXPECT_EQ(table->rowCount(), 0);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(table->columnDescription(c), headings[c]);
            // The headers are the list's first children, at 0 to 4; the cells come behind them.
            QAccessibleInterface* header = list->child(c);
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(Name(header), headings[c]);
        }

        // With a count of 2 one start covers two stops, and each stop adds a winner's row. The
        // clock is moved one tick before and one after every stop.
        count.SetWindowText(CString(u"2"));
        platform::testing::Click(start);
        for (int pick = 0; pick < 2; ++pick) {
            clock.Advance(CLumivoDlg::kTickMs);
            platform::testing::Click(stop);
            clock.Advance(CLumivoDlg::kTickMs);
        }
        ASSERT_EQ(winners.GetItemCount(), 2);
        // The table interface was fetched while the list was empty, so this also shows that it
        // does not keep an old row count.
        ASSERT_EQ(table->rowCount(), 2) << "the new rows are seen at once";
        EXPECT_EQ(list->childCount(), 15) << "a row of headers and two of cells";
        for (int row = 0; row < 2; ++row) {
            for (int c = 0; c < 5; ++c) {
                SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(c));
                QAccessibleInterface* cell = table->cellAt(row, c);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->role(), QAccessible::Cell);
                // Each cell says its column, and an empty one that it is empty.
                const std::string text = Cell(row, c).empty() ? "empty" : Cell(row, c);
                // The draw decides who lands in which row, so the expected text is read from the
                // list itself and not from the roster.
                EXPECT_EQ(Name(cell).toStdString(), headings[c].toStdString() + ": " + text);
                // Children are numbered row by row with the headers as the first row: the cell in
                // row 1, column 2 is child (1 + 1) * 5 + 2 = 12.
                EXPECT_EQ(list->indexOfChild(cell), (row + 1) * 5 + c);
                ASSERT_NE(cell->tableCellInterface(), nullptr);
                EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
                EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c);
            }
        }
        // Spelled out in full as a check on the composed names above; it holds whoever wins, since
        // no record in this roster has a Chinese name.
        EXPECT_EQ(Name(table->cellAt(0, 2)), QStringLiteral("Chn Name: empty"));

        // Tab to the list: the reader is put on the first row's first cell, and the
        // first arrow moves on from there.
        QWidget* view = platform::testing::WidgetOf(winners.m_hWnd);
        a11y::Recorded().clear();
        view->setFocus(Qt::TabFocusReason);
        // Collects the focus events of every object, not just the list's, so a focus event for the
        // list as a whole beside the cell's would fail the comparison.
        auto focusTold = [&] {
            std::vector<std::string> told;
            for (const a11y::SeenEvent& e : a11y::Recorded())
                if (e.type == QAccessible::Focus)
                    told.push_back(e.name.toStdString());
            return told;
        };
        EXPECT_EQ(focusTold(), std::vector<std::string>{"No: " + Cell(0, 0)});
        a11y::Recorded().clear();
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(focusTold(), std::vector<std::string>{"No: " + Cell(1, 0)});

        // A new draw empties the list, and the table with it.
        platform::testing::Click(start);
        EXPECT_EQ(winners.GetItemCount(), 0);
        EXPECT_EQ(table->rowCount(), 0);
        // A position that no longer exists gives null, not the interface of a cell that is gone.
        EXPECT_EQ(table->cellAt(0, 0), nullptr);
    });
    EXPECT_TRUE(m_bodyRan);
}

// A template of the platform's own, nothing of the program: edits listed before their
// labels, labels above, to the left, too far off, and one whose ampersand is literal.
namespace {
constexpr UINT kLabelsTemplateId = 0x7A11;
// The numbers after the text are x, y, width and height. Edit 100 starts 3 below its label (10 + 8
// = 18, against 21) and 101 starts 4 right of its own (10 + 30 = 40, against 44). Edit 102 is 60
// away from "Far:", and 104 is as close below "Off:" as 100 is to its label but starts at 150
// against 152. The edits' style is child, visible, border, tab stop and ES_AUTOHSCROLL.
constexpr DialogControlTemplate kLabelsControls[] = {
    {u"EDIT", 100, u"", 10, 21, 80, 12, 0x50810080, 0},   // label above
    {u"EDIT", 101, u"", 44, 40, 80, 12, 0x50810080, 0},   // label to the left
    {u"EDIT", 102, u"", 100, 70, 80, 12, 0x50810080, 0},  // label too far to the left
    {u"EDIT", 103, u"", 44, 90, 80, 12, 0x50810080, 0},   // literal ampersand
    {u"EDIT", 104, u"", 150, 21, 80, 12, 0x50810080, 0},  // above, left edges differ
    {u"STATIC", -1, u"&First:", 10, 10, 40, 8, 0x50020000, 0},
    {u"STATIC", -1, u"Second:", 10, 42, 30, 8, 0x50020000, 0},
    {u"STATIC", -1, u"Far:", 10, 72, 30, 8, 0x50020000, 0},
    {u"STATIC", -1, u"R&D:", 10, 92, 30, 8, 0x50020080 /* no prefix */, 0},
    {u"STATIC", -1, u"Off:", 152, 10, 40, 8, 0x50020000, 0},
    {u"BUTTON", 1, u"OK", 10, 120, 50, 14, 0x50010001, 0},
};
// The style is a visible popup with caption and system menu, plus DS_MODALFRAME, DS_SETFONT and
// DS_FIXEDSYS.
constexpr DialogTemplate kLabelsTemplate{
    0, 0, 240, 140, 0x90C800C8, 0, u"Labels", u"MS Shell Dlg", 8, 0, false, 1, kLabelsControls};
}  // namespace

TEST_F(AccessibleTest, PlatformPairsEditsWithLabelsByWhereTheyStand) {
    platform::RegisterDialogTemplate(kLabelsTemplateId, &kLabelsTemplate);
    CDialog dlg(kLabelsTemplateId);
    bool ran = false;
    // Queued first because DoModal blocks; the checks run inside its event loop and have to end
    // the dialog themselves.
    QTimer::singleShot(0, [&] {
        ran = true;
        auto name = [&](int id) {
            CWnd* item = dlg.GetDlgItem(id);
            // A text of its own for a missing control, so that the empty names expected of 102 and
            // 104 cannot come from a control that was not created.
            return item ? Name(Interface(*item)) : QStringLiteral("<no control>");
        };
        EXPECT_EQ(name(100), QStringLiteral("First:")) << "the mnemonic's ampersand is no name";
        EXPECT_EQ(name(101), QStringLiteral("Second:"));
        EXPECT_EQ(name(102), QString()) << "a label far off labels nothing";
        EXPECT_EQ(name(103), QStringLiteral("R&D:"));
        EXPECT_EQ(name(104), QString()) << "a label above must share the left edge";
        for (QLabel* label : platform::testing::WidgetOf(dlg.m_hWnd)->findChildren<QLabel*>()) {
            // A QLabel with a buddy treats an ampersand as a mnemonic, which would turn "R&D:"
            // into "RD:" on screen. This label therefore has none, although edit 103 is named by
            // it; the name has to reach the edit without the buddy link.
            if (label->text() == QStringLiteral("R&D:")) {
                EXPECT_EQ(label->buddy(), nullptr) << "a literal ampersand stays a character";
            } else if (label->text() == QStringLiteral("&First:")) {
                EXPECT_EQ(label->buddy(), platform::testing::WidgetOf(dlg.GetDlgItem(100)->m_hWnd));
            }
        }
        // Ends the modal loop, and its argument is what DoModal returns below.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ran);
}
