// A whole run as a user makes it: the real file dialog, a typed path, the main window,
// its close box. Afterwards the home folder must be as empty as before and the roster
// file untouched: the program, and the toolkit's dialogs on its behalf, write nothing.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/lumivo_app.h"

namespace fs = std::filesystem;

namespace {
std::string g_rosterPath;
bool g_fileDialogSeen = false;
bool g_mainWindowSeen = false;

// Plays the user: types the roster's path into the file dialog, then closes the window.
void Drive() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                if (g_fileDialogSeen)
                    continue;
                g_fileDialogSeen = true;
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(g_rosterPath));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                return;
            }
            if (w->windowTitle() == QStringLiteral("Lumivo") && g_fileDialogSeen) {
                g_mainWindowSeen = true;
                timer->stop();
                w->close();
                return;
            }
        }
    });
    timer->start(20);
}

std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(root))
        entries.push_back(fs::relative(e.path(), root).string());
    return entries;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(RealDialog, WritesNothingAndLeavesTheRosterAlone) {
    const fs::path base = fs::temp_directory_path() / ("lumivo-home-" + std::to_string(::getpid()));
    const fs::path home = base / "home";
    const fs::path runtime = base / "runtime";
    const fs::path data = base / "data";
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::create_directories(data);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("HOME", home.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::unsetenv(var);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    g_rosterPath = (data / "roster.csv").string();
    std::ofstream(g_rosterPath, std::ios::binary) << "No,Name\r\n1,Ann\r\n2,Bo\r\n";
    const std::string before = Bytes(g_rosterPath);
    const auto modified = fs::last_write_time(g_rosterPath);

    qAddPreRoutine(Drive);
    CLumivoApp app;
    char name[] = "Lumivo";
    char* argv[] = {name, nullptr};
    const int exitCode = platform::RunApplication(1, argv);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(g_fileDialogSeen);
    EXPECT_TRUE(g_mainWindowSeen);
    EXPECT_EQ(Tree(home), std::vector<std::string>{}) << "nothing written under the home folder";
    EXPECT_EQ(Bytes(g_rosterPath), before);
    EXPECT_EQ(fs::last_write_time(g_rosterPath), modified);
    fs::remove_all(base);
}
