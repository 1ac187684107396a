#include "platform/ui/app.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputEvent>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>

#include <vector>

#include "platform/core/string_table.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt/modal_loops.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/startup.h"
#include "platform/ui/qt/window.h"
#include "platform/ui/recorded.h"

namespace {
platform::QuitRequest g_quit;
int g_flushDepth = 0;
std::vector<QEventLoop*> g_loops;
}  // namespace

namespace platform {
bool InMessageFlush() {
    return g_flushDepth > 0;
}
void AddModalLoop(QEventLoop* loop) {
    g_loops.push_back(loop);
}
void RemoveModalLoop(QEventLoop* loop) {
    std::erase(g_loops, loop);
}
QuitRequest& PendingQuit() {
    return g_quit;
}
bool QuitPending() {
    return g_quit.pending;
}
int QuitCode() {
    return g_quit.code;
}
}  // namespace platform

void FlushMessageQueue() {
    ++g_flushDepth;
    struct Leave {
        ~Leave() { --g_flushDepth; }
    } leave;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
class InputDropper : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            // Taken, so that no shortcut fires either.
            e->accept();
            return true;
        }
        return dynamic_cast<QInputEvent*>(e) != nullptr || e->type() == QEvent::InputMethod;
    }
};
}  // namespace

void DiscardInputMessages() {
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    // Handles what is queued, asks the window system for everything it has sent up to
    // now, and handles that too: input among it meets the dropper.
    QCoreApplication::sendPostedEvents();
    QGuiApplication::sync();
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

void PostQuitMessage(int exitCode) {
    g_quit = {true, exitCode};
    // The innermost modal loop ends when it next runs; each loop that ends passes it on.
    QTimer::singleShot(0, [] {
        if (g_quit.pending && !g_loops.empty())
            g_loops.back()->exit(0);
    });
}

BOOL CWinApp::InitInstance() {
    if (!(m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART))
        return TRUE;
    // A restarted instance gets its own arguments back, then the switch and a fresh id.
    QStringList command = platform::ProgramArguments();
    if (command.isEmpty())
        command << platform::ToQString(m_pszExeName);
    command << QStringLiteral("/RestartByRestartManager:") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    platform::Recorded().restartCommand = platform::FromQString(command.join(QLatin1Char(' ')));
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::saveStateRequest, gui,
                         [command](QSessionManager& m) {
                             m.setRestartCommand(command);
                             m.setRestartHint(QSessionManager::RestartIfRunning);
                         });
    }
    return TRUE;
}

int CWinApp::Run() {
    QCoreApplication::exec();
    return ExitInstance();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

namespace platform {
CDialog* ActiveDialog() {
    HWND hWnd = WindowFromWidget(QApplication::activeWindow());
    return hWnd && hWnd->handler ? dynamic_cast<CDialog*>(hWnd->handler) : nullptr;
}
}  // namespace platform
