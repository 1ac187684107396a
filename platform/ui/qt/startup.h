#pragma once
// What the layer's entry settles before and while the toolkit starts. Private to the layer.
#include <QtCore/QByteArray>
#include <QtCore/QMessageLogContext>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtMessageHandler>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/cstring.h"

namespace platform {

// Stands around the making of the toolkit's application. A display the toolkit cannot
// open, or one that does not answer, ends the process with one line on stderr naming the
// display and what to do, and exit code 1: no abort, no core dump, none of the toolkit's
// own lines. The toolkit's other messages are held back meanwhile and pass on when the
// guard ends.
class ToolkitStartGuard {
  public:
    ToolkitStartGuard();
    ~ToolkitStartGuard();
    ToolkitStartGuard(const ToolkitStartGuard&) = delete;
    ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;

    // Messages that begin with this are dropped rather than passed on: ones the layer
    // brings about itself on purpose.
    void Drop(QString prefix);

  private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    [[noreturn]] void GiveUp() const;
    void Watch();

    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<Held> m_held;
    std::vector<QString> m_dropped;
    bool m_started = false;
    std::condition_variable m_startedChanged;
    std::thread m_watch;
};

// While it lives, a thread the toolkit cannot start ends the process as memory running out
// does (see EndOutOfMemory): the toolkit would otherwise wait for ever for the work it
// handed that thread. Other messages pass on.
class ThreadStartWatch {
  public:
    ThreadStartWatch();
    ~ThreadStartWatch();
    ThreadStartWatch(const ThreadStartWatch&) = delete;
    ThreadStartWatch& operator=(const ThreadStartWatch&) = delete;

  private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QtMessageHandler m_previous = nullptr;
};

// Says on stderr that memory ran out and ends the process with exit code 1: what is left
// when memory runs out where nothing can recover (a thread that cannot start, an
// allocation failing in the toolkit's own code).
[[noreturn]] void EndOutOfMemory();
// Makes the line in advance. From here on memory running out in an exception that nothing
// catches ends the process so too, and so does, in the executable (see PrepareProcess), a
// crash while address space is short.
void SayWhenMemoryRunsOut();

// Picks the display system when QT_QPA_PLATFORM does not name one: X11 wherever DISPLAY is
// set, Wayland where only WAYLAND_DISPLAY is. Applies to this process's environment only.
void ChooseDisplaySystem();

// The program's command line as it was started (the program, then its arguments), kept
// for the restart command and for the program's name in messages; the toolkit never sees
// the arguments.
void KeepProgramArguments(int argc, char** argv);
const QStringList& ProgramArguments();

// Keeps the toolkit from making files as it starts, in this process's environment only: the
// runtime folder it makes when XDG_RUNTIME_DIR names no private folder of this user's, and
// the message bus the bus library starts when there is none, which records its address in
// the home folder. The toolkit's complaint about the runtime folder goes to the guard.
void AvoidStartUpWrites(ToolkitStartGuard& guard);

}  // namespace platform
