#include "platform/ui/qt/startup.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#include <pthread.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "platform/core/exceptions.h"
#include "platform/core/strings.h"
#include "platform/ui/qt/window_impl.h"

namespace platform {
namespace {

ToolkitStartGuard* g_guard = nullptr;
ThreadStartWatch* g_watch = nullptr;
QStringList g_arguments;

// How the toolkit says that a thread could not be made (the system's reason follows).
bool ThreadStartFailed(const QString& text) {
    return text.startsWith(u"QThread::start: Thread creation error");
}

// Whether 64 MiB of address space can still be had, room for the toolkit's display plugin
// and the libraries under it. When it cannot, the toolkit failing to start, or a crash, is
// memory running out, and that is what is to be said.
bool AddressSpaceLeft() {
#ifdef Q_OS_UNIX
    constexpr std::size_t kRoom = 64 * 1024 * 1024;
    void* room =
        ::mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, kRoom);
#endif
    return true;
}

// A line for stderr: the program's name, then the text.
std::string Line(const CString& text) {
    const QString program =
        g_arguments.isEmpty() ? QString() : QFileInfo(g_arguments.first()).fileName();
    return (program.isEmpty() ? std::string() : program.toStdString() + ": ") + text.ToUtf8() +
           "\n";
}

// Made in advance: when memory has run out there may be none left to make it with.
std::string g_outOfMemoryLine;

// Allocates nothing, so that it works when memory has run out, in a signal handler too.
[[noreturn]] void EndSaying(const std::string& line) {
#ifdef Q_OS_UNIX
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nothing more can be said.
    }
#else
    std::fputs(line.c_str(), stderr);
#endif
    std::_Exit(1);
}

#ifdef Q_OS_UNIX
// A crash where memory has run out (a null image or a failed allocation the toolkit does not
// check) is said to be that; any other crash goes on as it would have.
extern "C" void OnCrash(int signal) {
    if (!g_outOfMemoryLine.empty() && !AddressSpaceLeft())
        EndSaying(g_outOfMemoryLine);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
#endif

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

#ifdef Q_OS_LINUX
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// From here on the process, and whatever it starts, can make, change, rename or remove no
// file: the toolkit and the libraries under it have caches of their own (fontconfig's, for
// one, when a font folder is new to it), and none of them may be written. Devices stay
// writable (the terminal, /dev/null, the graphics card). A kernel without Landlock leaves
// the layer's other measures on their own.
void ForbidFileWrites() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return;
    __u64 writes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                   LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                   LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                   LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        writes |= LANDLOCK_ACCESS_FS_REFER;
    __u64 deviceWrites = LANDLOCK_ACCESS_FS_WRITE_FILE;
    if (abi >= 3) {
        writes |= LANDLOCK_ACCESS_FS_TRUNCATE;
        deviceWrites |= LANDLOCK_ACCESS_FS_TRUNCATE;
    }
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = writes;
    const FileDescriptor rules(
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0)));
    const FileDescriptor devices(::open("/dev", O_PATH | O_CLOEXEC));
    if (rules.get() < 0 || devices.get() < 0)
        return;
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = deviceWrites;
    beneath.parent_fd = devices.get();
    if (::syscall(SYS_landlock_add_rule, rules.get(), LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) != 0)
        return;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return;
    ::syscall(SYS_landlock_restrict_self, rules.get(), 0);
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

void PrepareProcess() {
#ifdef Q_OS_UNIX
    // A crash for want of memory says so (see OnCrash).
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT})
        ::signal(signal, &OnCrash);
    // The layer writes no file, and a crash is no exception: a core file would hold all the
    // program had in memory.
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
#endif
#ifdef __GLIBC__
    // An address-space limit (ulimit -v) is spent on reservations, not on use: each thread
    // would get a malloc arena of 64 MiB and a stack of 8 MiB. Under a limit the toolkit's
    // worker threads then fail to start, and the work it handed them is never done. One
    // arena, and stacks of a size the toolkit's threads never come near, leave the room
    // for what is really used.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        constexpr std::size_t kStack = 256 * 1024;
        std::size_t stack = 0;
        if (pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kStack &&
            pthread_attr_setstacksize(&attributes, kStack) == 0)
            pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
#endif
#ifdef Q_OS_LINUX
    // Before any thread starts: the restriction holds for the thread that asks and for the
    // threads it starts afterwards.
    ForbidFileWrites();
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
    EndSaying(g_outOfMemoryLine.empty() ? Line(LoadString(IDS_OUT_OF_MEMORY)) : g_outOfMemoryLine);
}

void SayWhenMemoryRunsOut() {
    g_outOfMemoryLine = Line(LoadString(IDS_OUT_OF_MEMORY));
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
