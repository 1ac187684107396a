#pragma once
// Whole runs of the program as a user makes them: the layer's real entry, the toolkit's own
// file dialog, the main window. A run's session has a fresh home, runtime folder and data
// folder, so that anything the run leaves behind shows.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/lumivo_app.h"
#include "platform/testing/modal.h"
#include "platform/ui/app.h"

namespace realrun {
namespace fs = std::filesystem;

// A fresh home, runtime folder and data folder under the temporary folder, removed again
// at the end; the environment points at them.
class Session {
  public:
    Session() : base_(fs::temp_directory_path() / ("lumivo-run-" + std::to_string(::getpid()))) {
        fs::remove_all(base_);
        for (const fs::path& dir : {home(), runtime(), data()})
            fs::create_directories(dir);
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("HOME", home().c_str(), 1);
        for (const char* var :
             {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::unsetenv(var);
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
    }
    ~Session() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    fs::path home() const { return base_ / "home"; }
    fs::path runtime() const { return base_ / "runtime"; }
    fs::path data() const { return base_ / "data"; }

    // A small roster in the data folder; its path.
    std::string WriteRoster() const {
        const std::string path = (data() / "roster.csv").string();
        std::ofstream(path, std::ios::binary) << "No,Name\r\n1,Ann\r\n2,Bo\r\n";
        return path;
    }

  private:
    fs::path base_;
};

// Every entry below root, relative to it.
inline std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(root))
        entries.push_back(fs::relative(e.path(), root).string());
    return entries;
}

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The file's modification time; none when it is gone.
inline std::optional<fs::file_time_type> Modified(const std::string& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    return error ? std::nullopt : std::optional(time);
}

// What the user does in one run: something in the file dialog, then the roster's path typed
// into it; something in the main window, then its close box. Message boxes are answered
// with Yes where they ask, OK otherwise.
struct Script {
    std::string roster;
    std::function<void(QFileDialog&)> inDialog = [](QFileDialog&) {};
    std::function<void(QWidget&)> inMainWindow = [](QWidget&) {};
};

struct Outcome {
    int exitCode = -1;
    bool dialogSeen = false;
    bool mainWindowSeen = false;
    std::vector<std::string> boxes;  // the texts of the message boxes shown
};

namespace detail {
inline const Script* g_script = nullptr;
inline Outcome* g_outcome = nullptr;

// Boxes may come up inside a step (a nested loop), so they have a timer of their own.
inline void AnswerBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible())
            continue;
        g_outcome->boxes.push_back(box->text().toStdString());
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (QAbstractButton* answer = yes ? yes : ok)
            answer->click();
        else
            box->reject();
    }
}

inline void Step(QTimer* timer) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (!w->isVisible() || qobject_cast<QMessageBox*>(w) ||
            (type != Qt::Window && type != Qt::Dialog))
            continue;
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            if (!g_outcome->dialogSeen) {
                g_outcome->dialogSeen = true;
                g_script->inDialog(*dialog);
            }
            // Until the dialog goes: a folder selected in its list would take the place of
            // the typed name, so nothing stays selected.
            if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                list->clearSelection();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(g_script->roster));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return;
        }
        if (g_outcome->dialogSeen) {
            g_outcome->mainWindowSeen = true;
            timer->stop();
            g_script->inMainWindow(*w);
            w->close();
            return;
        }
    }
}

// Runs at the construction of every toolkit application, so once for each run.
inline void Drive() {
    if (g_script == nullptr)
        return;
    auto* boxes = new QTimer(QCoreApplication::instance());
    QObject::connect(boxes, &QTimer::timeout, [] { AnswerBoxes(); });
    boxes->start(20);
    auto* steps = new QTimer(QCoreApplication::instance());
    QObject::connect(steps, &QTimer::timeout, [steps] { Step(steps); });
    steps->start(20);
}
}  // namespace detail

// Runs the program's entry with these arguments (the first is the program's name).
inline Outcome RunProgram(std::vector<std::string> arguments, const Script& script) {
    static const bool hooked = [] {
        qAddPreRoutine(detail::Drive);
        return true;
    }();
    (void)hooked;
    Outcome outcome;
    detail::g_script = &script;
    detail::g_outcome = &outcome;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    {
        CLumivoApp app;
        outcome.exitCode =
            platform::RunApplication(static_cast<int>(arguments.size()), argv.data());
    }
    platform::testing::ClearQuitRequest();
    detail::g_script = nullptr;
    detail::g_outcome = nullptr;
    return outcome;
}

}  // namespace realrun
