#include "platform/ui/qt/startup.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "platform/core/exceptions.h"
#include "platform/core/string_table.h"
#include "platform/process/ending.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/window_strings.h"

namespace platform {
namespace {

ToolkitStartGuard* g_guard = nullptr;
ThreadStartWatch* g_watch = nullptr;
QStringList g_arguments;

// How the toolkit says that a thread could not be made (the system's reason follows).
bool ThreadStartFailed(const QString& text) {
    return text.startsWith(u"QThread::start: Thread creation error");
}

// A line for stderr: the program's name, then the text.
std::string Line(const CString& text) {
    const QString program =
        g_arguments.isEmpty() ? QString() : QFileInfo(g_arguments.first()).fileName();
    return (program.isEmpty() ? std::string() : program.toStdString() + ": ") + text.ToUtf8() +
           "\n";
}

// Long enough for a display across a slow network; a display that has not answered by
// then never will (a stopped server, a host that drops the connection silently).
constexpr auto kAnswerTime = std::chrono::seconds(15);

// The display the toolkit is opening, named as the user knows it, in the line that says it
// cannot be opened.
CString DisplayLine() {
    // The first display system asked for, without its options ("wayland;xcb", "xcb:opt").
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (const char end : {';', ':'})
        if (const qsizetype at = platform.indexOf(end); at >= 0)
            platform.truncate(at);
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    QByteArray name;
    if (platform.startsWith("wayland") ||
        (platform.isEmpty() && x11.isEmpty() && !wayland.isEmpty()))
        name = wayland.isEmpty() ? QByteArrayLiteral("wayland-0") : wayland;
    else if (platform.isEmpty() || platform == "xcb")
        name = x11;
    else
        name = platform;
    if (name.isEmpty())
        return LoadString(IDS_NO_DISPLAY);
    return FormatMessageText(LoadString(IDS_DISPLAY_UNREACHABLE),
                             FromQString(QString::fromLocal8Bit(name)).View());
}

// A debugger stopped in the toolkit's start-up must not look like a display that never
// answers.
bool BeingDebugged() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("TracerPid:"))
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    return false;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// A folder of this user's alone, as a runtime folder must be.
bool PrivateFolder(const QByteArray& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

bool OwnSocket(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::geteuid();
}
#endif

}  // namespace

void ChooseDisplaySystem() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // On a Wayland desktop that also runs an X server the toolkit would pick Wayland. Its
    // X11 support is the better tried of the two in the versions this runs on (6.4's
    // Wayland client still crashes in its text input where the compositor has no seat).
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
}

void KeepProgramArguments(int argc, char** argv) {
    g_arguments.clear();
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        g_arguments << QString::fromLocal8Bit(argv[i]);
}

const QStringList& ProgramArguments() {
    return g_arguments;
}

void AvoidStartUpWrites(ToolkitStartGuard& guard) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!PrivateFolder(runtime)) {
        // The toolkit would make the folder XDG_RUNTIME_DIR names, or else one in the
        // temporary folder. It is told of no runtime folder when the named one does not
        // exist, and the temporary folder lies beneath a device, where nothing can be made:
        // it finds no runtime folder, says so, and goes on. Nothing else here uses either.
        struct stat info {};
        if (!runtime.isEmpty() && ::lstat(runtime.constData(), &info) != 0)
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", "/dev/null");
        guard.Drop(QStringLiteral("QStandardPaths: "));
    }
    // Without a session bus the bus library starts one (dbus-launch), which writes its
    // address into the home folder and stays running. A bus started for this program alone
    // would serve nothing: an address that refuses at once takes its place.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        !(PrivateFolder(runtime) && OwnSocket(runtime + "/bus")))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
#else
    (void)guard;
#endif
}

ToolkitStartGuard::ToolkitStartGuard() {
    g_guard = this;
    m_previous = qInstallMessageHandler(&ToolkitStartGuard::Handle);
    if (BeingDebugged())
        return;
    try {
        m_watch = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // No thread to spare: the start-up goes unwatched.
    }
}

ToolkitStartGuard::~ToolkitStartGuard() {
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_startedChanged.notify_all();
    if (m_watch.joinable())
        m_watch.join();
    qInstallMessageHandler(m_previous);
    g_guard = nullptr;
    // Passed on as they came, now that the toolkit runs.
    const auto text = [](const QByteArray& bytes) {
        return bytes.isNull() ? nullptr : bytes.constData();
    };
    for (const Held& held : m_held) {
        const QMessageLogContext context(text(held.file), held.line, text(held.function),
                                         text(held.category));
        qt_message_output(held.type, context, held.text);
    }
}

void ToolkitStartGuard::Drop(QString prefix) {
    std::lock_guard lock(m_mutex);
    m_dropped.push_back(std::move(prefix));
}

void ToolkitStartGuard::Handle(QtMsgType type, const QMessageLogContext& context,
                               const QString& text) {
    // The toolkit's one fatal error while it starts: no display system could be opened.
    if (type == QtFatalMsg)
        g_guard->GiveUp();
    if (ThreadStartFailed(text))
        EndOutOfMemory();
    std::lock_guard lock(g_guard->m_mutex);
    for (const QString& prefix : g_guard->m_dropped)
        if (text.startsWith(prefix))
            return;
    g_guard->m_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                               QByteArray(context.category), context.line, text});
}

void ToolkitStartGuard::GiveUp() const {
    if (!AddressSpaceLeft())
        EndOutOfMemory();
    EndSaying(Line(DisplayLine()));
}

void ToolkitStartGuard::Watch() {
    std::unique_lock lock(m_mutex);
    if (!m_startedChanged.wait_for(lock, kAnswerTime, [this] { return m_started; }))
        GiveUp();
}

ThreadStartWatch::ThreadStartWatch() {
    g_watch = this;
    m_previous = qInstallMessageHandler(&ThreadStartWatch::Handle);
}

ThreadStartWatch::~ThreadStartWatch() {
    qInstallMessageHandler(m_previous);
    g_watch = nullptr;
}

void ThreadStartWatch::Handle(QtMsgType type, const QMessageLogContext& context,
                              const QString& text) {
    if (ThreadStartFailed(text))
        EndOutOfMemory();
    g_watch->m_previous(type, context, text);
}

void EndOutOfMemory() {
    // The line made in advance is said as it is: a copy of it would need memory.
    if (!OutOfMemoryLine().empty())
        EndSaying(OutOfMemoryLine());
    EndSaying(Line(LoadString(IDS_OUT_OF_MEMORY)));
}

void SayWhenMemoryRunsOut() {
    SetOutOfMemoryLine(Line(LoadString(IDS_OUT_OF_MEMORY)));
    static const std::terminate_handler previous = std::set_terminate([] {
        if (const std::exception_ptr uncaught = std::current_exception()) {
            try {
                std::rethrow_exception(uncaught);
            } catch (const std::bad_alloc&) {
                EndOutOfMemory();
            } catch (const CMemoryException&) {
                EndOutOfMemory();
            } catch (...) {
            }
        }
        previous ? previous() : std::abort();
    });
}

}  // namespace platform
