#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <pthread.h>
#endif
#ifdef __linux__
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "platform/process/ending.h"
#include "platform/process/process.h"

namespace platform {
namespace {

std::string g_outOfMemoryLine;

// A crash where memory has run out (a null image or a failed allocation that a library does
// not check) is said to be that; any other crash goes on as it would have.
extern "C" void OnCrash(int signal) {
    if (!g_outOfMemoryLine.empty() && !AddressSpaceLeft())
        EndSaying(g_outOfMemoryLine);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The process writes no file, and a crash is no exception: a core file would hold all the
// program had in memory.
void ForbidCoreFiles() {
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
}

#ifdef __GLIBC__
// An address-space limit (ulimit -v) is spent on reservations, not on use: each thread
// would get a malloc arena of 64 MiB and a stack of 8 MiB. Under a limit a toolkit's worker
// threads then fail to start, and the work it handed them is never done. One arena, and
// stacks of a size such threads never come near, leave the room for what is really used.
void ReserveLittle() {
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
}
#endif

#ifdef __linux__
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
// file: a toolkit and the libraries under it have caches of their own (fontconfig's, for
// one, when a font folder is new to it), and none of them may be written. Devices stay
// writable (the terminal, /dev/null, the graphics card). A kernel without Landlock leaves
// the process's other measures on their own.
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

bool AddressSpaceLeft() {
    constexpr std::size_t kRoom = 64 * 1024 * 1024;
    void* room =
        ::mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, kRoom);
    return true;
}

void EndSaying(std::string_view line) {
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nothing more can be said.
    }
    std::_Exit(1);
}

void SetOutOfMemoryLine(std::string line) {
    g_outOfMemoryLine = std::move(line);
}

const std::string& OutOfMemoryLine() {
    return g_outOfMemoryLine;
}

void PrepareProcess() {
    // A crash for want of memory says so (see OnCrash).
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT})
        ::signal(signal, &OnCrash);
    ForbidCoreFiles();
#ifdef __GLIBC__
    ReserveLittle();
#endif
#ifdef __linux__
    // Before any thread starts: the restriction holds for the thread that asks and for the
    // threads it starts afterwards.
    ForbidFileWrites();
#endif
}

}  // namespace platform
