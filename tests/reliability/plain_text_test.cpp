// Text from outside (roster fields, file paths) is shown as the characters it is, never
// read as markup: in the readout, in the winners list and in the message boxes.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/core/stdiofile.h"

using namespace testing_ui;

class ReliabilityPlainText : public DialogTest {};

TEST_F(ReliabilityPlainText, FieldsShowLiterallyInTheReadoutAndTheList) {
    ExpectOneRecordDraws({
        {"tags",
         "<b>x</b>,<img src=x>,&amp;,<i>555</i>,,<a href=x>club</a>",
         "<b>x</b> <img src=x>",
         {"<b>x</b>", "<img src=x>", "&amp;", "<i>555</i>", "<a href=x>club</a>"}},
        {"entities, the Chinese name standing in",
         "&lt;1&gt;,,&amp;&#65;",
         "&lt;1&gt; &amp;&#65;",
         {"&lt;1&gt;", "", "&amp;&#65;", "", ""}},
    });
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
        platform::ClearQuitRequest();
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
