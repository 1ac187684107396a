// The file dialog's own ways of changing files, each reached as a user reaches it while
// choosing the roster: F2 on the roster's row to rename it, the Delete key on it (the
// question answered Yes), the New Folder button. None may change anything.
#include <QtGui/QFileSystemModel>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "real_run.h"

using namespace realrun;

TEST(FileDialog, ChangesNoFile) {
    struct Case {
        const char* name;
        // In the dialog, with the roster's row chosen in its list.
        std::function<void(QFileDialog&, QListView&)> act;
    };
    const Case cases[] = {
        {"F2 renames",
         [](QFileDialog&, QListView& list) {
             QTest::keyClick(&list, Qt::Key_F2);
             if (QWidget* editor = QApplication::focusWidget(); editor && editor != &list) {
                 QTest::keyClicks(editor, QStringLiteral("renamed.csv"));
                 QTest::keyClick(editor, Qt::Key_Return);
             }
         }},
        {"Delete deletes",
         [](QFileDialog&, QListView& list) { QTest::keyClick(&list, Qt::Key_Delete); }},
        {"New Folder makes a folder",
         [](QFileDialog& dialog, QListView&) {
             auto* button = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"));
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton);
             if (QWidget* editor = QApplication::focusWidget())
                 QTest::keyClick(editor, Qt::Key_Return);  // takes the offered name
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        const std::string roster = session.WriteRoster();
        const std::string before = Bytes(roster);
        const auto modified = Modified(roster);

        Script script{roster};
        script.inDialog = [&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(session.data().string()));
            auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            auto* files = qobject_cast<QFileSystemModel*>(list->model());
            ASSERT_NE(files, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(list->rootIndex()) > 0; }))
                << "the dialog never listed the data folder";
            list->setFocus();
            list->setCurrentIndex(files->index(QString::fromStdString(roster)));
            c.act(dialog, *list);
        };
        const Outcome run = RunProgram({"Lumivo"}, script);

        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.mainWindowSeen);
        EXPECT_EQ(run.boxes, std::vector<std::string>{}) << "no question to delete, no failed open";
        EXPECT_EQ(Tree(session.data()), std::vector<std::string>{"roster.csv"});
        EXPECT_EQ(Bytes(roster), before);
        EXPECT_EQ(Modified(roster), modified);
    }
}
