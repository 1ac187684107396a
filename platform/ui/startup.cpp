#include "platform/ui/startup.h"

#include <QtCore/QByteArray>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/strings.h"
#include "platform/ui/window_impl.h"

namespace platform {
namespace {

ToolkitStartGuard* g_guard = nullptr;

// Long enough for a display across a slow network; a display that has not answered by
// then never will (a stopped server, a host that drops the connection silently).
constexpr auto kAnswerTime = std::chrono::seconds(15);

// The display the toolkit is opening, named as the user knows it, in the line that says it
// cannot be opened.
CString DisplayLine() {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    platform = platform.left(platform.indexOf(';'));
    platform = platform.left(platform.indexOf(':'));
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

void PrepareProcess() {
#ifdef Q_OS_UNIX
    // The layer writes no file, and a crash is no exception: a core file would hold all the
    // program had in memory.
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
#endif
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

ToolkitStartGuard::ToolkitStartGuard(CString programName) : m_programName(std::move(programName)) {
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
    std::lock_guard lock(g_guard->m_mutex);
    for (const QString& prefix : g_guard->m_dropped)
        if (text.startsWith(prefix))
            return;
    g_guard->m_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                               QByteArray(context.category), context.line, text});
}

void ToolkitStartGuard::GiveUp() const {
    const std::string line = m_programName.ToUtf8() + ": " + DisplayLine().ToUtf8() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void ToolkitStartGuard::Watch() {
    std::unique_lock lock(m_mutex);
    if (!m_startedChanged.wait_for(lock, kAnswerTime, [this] { return m_started; }))
        GiveUp();
}

}  // namespace platform
