// Text from outside (roster fields, file paths) is shown as the characters it is, never
// read as markup: in the readout, in the winners list and its tips, in the message boxes,
// in window titles and to assistive technology. However long, it never stalls the window
// and is never shortened where the program reads it back.
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QTextDocument>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>

#include <filesystem>
#include <string>

#include "long_texts.h"
#include "platform/core/stdiofile.h"
#include "platform/testing/faults.h"
#include "platform/ui/shown_text.h"
#include "qt_harness.h"

using namespace testing_ui;

class ReliabilityPlainText : public QtDialogTest {
  protected:
    QLineEdit* ReadoutEdit() const {
        return qobject_cast<QLineEdit*>(platform::testing::WidgetOf(readout.m_hWnd));
    }
    QTreeWidgetItem* Row(int row) const {
        auto* list = qobject_cast<QTreeWidget*>(platform::testing::WidgetOf(winners.m_hWnd));
        return list ? list->topLevelItem(row) : nullptr;
    }
    // Draws the one record of a roster of one line.
    void DrawTheOne() {
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        clock.Advance(CLumivoDlg::kTickMs);
    }
};

namespace {
// What a tip shows: the toolkit renders a tip as markup when it looks like markup.
QString TipShows(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}
// A line on screen: a line or paragraph separator stands as a space, as in an edit.
QString OnOneLine(QString text) {
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return text;
}
// Whether every surrogate of the text stands in a whole pair.
bool WholeCharacters(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            return false;
        if (text[i].isHighSurrogate() && (++i == text.size() || !text[i].isLowSurrogate()))
            return false;
    }
    return true;
}
}  // namespace

TEST_F(ReliabilityPlainText, MarkupShowsLiterallyInCellsTipsTitlesAndToAssistiveTechnology) {
    QAccessible::setActive(true);
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"an image tag", "<img src=\"/some/local/file.png\">"},
        {"a font tag", "<font size=7>big</font>"},
        {"an entity", "&amp;&lt;b&gt;"},
        {"a line separator", "one\u2028two"},
        {"the title placeholder", "x[*]y"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        // The text in every position the list shows: No, Name, Chn Name, Tel and Club.
        const std::string line = text + "," + text + "," + text + "," + text + ",," + text;
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", "h\n" + line + "\n"), [&] {
            const QString literal = QString::fromStdString(text);
            DrawTheOne();
            EXPECT_EQ(ReadoutEdit()->text(), literal + QLatin1Char(' ') + literal);
            QTreeWidgetItem* row = Row(0);
            ASSERT_NE(row, nullptr);
            QAccessibleInterface* list =
                QAccessible::queryAccessibleInterface(platform::testing::WidgetOf(winners.m_hWnd));
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list->tableInterface(), nullptr);
            for (int column = 0; column < 5; ++column) {
                SCOPED_TRACE("column " + std::to_string(column));
                EXPECT_EQ(Cell(0, column), text) << "read back whole";
                EXPECT_EQ(row->text(column), OnOneLine(literal));
                EXPECT_EQ(TipShows(row->toolTip(column)), OnOneLine(literal));
                QAccessibleInterface* cell = list->tableInterface()->cellAt(0, column);
                ASSERT_NE(cell, nullptr);
                // The cell's name says its column first.
                EXPECT_EQ(cell->text(QAccessible::Name),
                          list->tableInterface()->columnDescription(column) + QStringLiteral(": ") +
                              OnOneLine(literal));
            }
            QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(ReadoutEdit());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(QAccessible::Value), literal + QLatin1Char(' ') + literal);

            dlg.SetWindowText(CString::FromUtf8(text));
            EXPECT_EQ(window->windowHandle()->title(), literal) << "the window's title";
            EXPECT_EQ(dlg.GetWindowText().ToUtf8(), text);
        });
    }
}

// What the readout and the list keep and lay out is ReliabilityOutsideText's, on both
// backends; here where the toolkit's widgets put the text's start, and their tips.
TEST_F(ReliabilityPlainText, LongTextsShowTheirStartInTheWidgetsAndTips) {
    for (const LongText& c : LongTexts()) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", LongTextRoster(c)), [&] {
            DrawTheOne();
            QLineEdit* edit = ReadoutEdit();
            EXPECT_EQ(edit->cursorPosition(), 0);
            edit->repaint();
            EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                      edit->width() / 4)
                << "the number and the name's start are on show, not the name's end";
            QTreeWidgetItem* row = Row(0);
            ASSERT_NE(row, nullptr);
            for (int column : {1, 3}) {
                EXPECT_LE(static_cast<std::size_t>(row->text(column).size()),
                          platform::kCellShownUnits + 1);
                EXPECT_LE(static_cast<std::size_t>(row->toolTip(column).size()),
                          2 * platform::kToolTipUnits);
                EXPECT_TRUE(TipShows(row->toolTip(column))
                                .startsWith(QString::fromStdString(c.field.substr(0, 20))));
            }
        });
    }
}

// A character beyond the basic plane takes two units. Where a long text is cut for the
// screen, and where a tip breaks it into lines, the pair stays whole: from the first unit
// on, a pair begins at the readout's and the cells' cut; from the second, at the end of a
// tip's line.
TEST_F(ReliabilityPlainText, CutsAndTipLinesKeepEveryCharacterWhole) {
    std::string faces;
    for (int i = 0; i < 600; ++i)
        faces += "\U0001F600";
    for (const LongText& c : {LongText{"pairs from the first unit", faces},
                              LongText{"pairs from the second unit", "x" + faces}}) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", LongTextRoster(c)), [&] {
            DrawTheOne();
            QTreeWidgetItem* row = Row(0);
            ASSERT_NE(row, nullptr);
            const QString field = QString::fromStdString(c.field);
            const QString whole = QStringLiteral("2048 ") + field;
            QString readout = ReadoutEdit()->text();
            ASSERT_TRUE(readout.endsWith(QChar(0x2026))) << "cut, and marked so";
            readout.chop(1);
            EXPECT_TRUE(whole.startsWith(readout)) << "the readout shows the text's start";
            EXPECT_TRUE(WholeCharacters(readout));
            for (int column : {1, 3}) {
                SCOPED_TRACE("column " + std::to_string(column));
                EXPECT_TRUE(WholeCharacters(row->text(column)));
                EXPECT_TRUE(WholeCharacters(row->toolTip(column)));
                // Its lines, joined again, are the text's start, marked as cut.
                QString tip = TipShows(row->toolTip(column));
                tip.remove(QLatin1Char('\n')).remove(QChar::LineSeparator);
                ASSERT_TRUE(tip.endsWith(QChar(0x2026)));
                tip.chop(1);
                EXPECT_TRUE(field.startsWith(tip));
                EXPECT_GT(tip.size(), 1000);
            }
        });
    }
}

TEST_F(ReliabilityPlainText, PathsShowLiterallyInTheMessages) {
    // "/" cannot be part of a name, so the closing tag spans a folder and the file.
    std::filesystem::create_directories(dir.Root() / "<b>x<");
    const std::string missing = (dir.Root() / "<b>x<" / "b>&amp;<img src=x>.csv").string();
    const std::string present = dir.Write("<b>x</b>&amp;.csv", "h\n1,A\n");
    ASSERT_NE(missing.find("<b>x</b>&amp;<img src=x>"), std::string::npos);

    struct Case {
        const char* name;
        std::string path;
        bool failRead;
        std::string message;
    };
    const Case cases[] = {
        {"cannot be opened", missing, false, "Failed to open file " + missing},
        {"cannot be read", present, true, IncompleteReadMessage(present)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.boxes.clear();
        platform::testing::ClearQuitRequest();
        if (c.failRead)
            platform::faults::FailReadAt(1);
        CLumivoDlg dlg;
        Run(dlg, c.path, [] {});
        platform::faults::FailReadAt(0);
        EXPECT_FALSE(m_bodyRan);
        EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{c.message});
    }
}

// The toolkit's own box, with no scripted prompts installed: it must be told the text is
// plain, or a label would render the tags.
TEST(ReliabilityToolkitBox, ShowsItsTextAsPlainText) {
    TestApp app;
    const std::string raw = "Failed to open file <b>x</b>&amp;<img src=x>.csv";
    bool seen = false;
    int polls = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // A box open but never the active modal widget is closed after a while, so
            // the test fails below rather than hangs.
            if (++polls > 1000)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* open = qobject_cast<QMessageBox*>(w))
                        open->done(QMessageBox::Ok);
            return;
        }
        seen = true;
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text().toStdString(), raw);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Lumivo"));
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text().toStdString(), raw);
        }
        box->done(QMessageBox::Ok);
    });
    watch.start(0);
    EXPECT_EQ(AfxMessageBox(CString::FromUtf8(raw), MB_OK), IDOK);
    watch.stop();
    EXPECT_TRUE(seen) << "the toolkit's message box never showed";
}
