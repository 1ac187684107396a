// Linked into every executable of the instrumented build (scripts/coverage.sh) and nowhere
// else. The counters of a gcc-instrumented process are written when it returns from main or
// calls exit; the program also ends by _Exit (from where nothing more can be done), by
// signal (a logout's SIGTERM, a crash passed on to the default action) and forbids itself
// file writes. Here each of those ends writes the counters first, and the one folder the
// counters live in stays writable: nothing else changes, so the scripts that drive the
// real program check the same behaviour in this build as in the ordinary one.
#include <linux/landlock.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>

extern "C" {
void __gcov_dump();
[[noreturn]] void __real__Exit(int status);
int __real_raise(int signal);
long __real_syscall(long number, ...);
}

namespace {

// The ruleset being built and what it forbids, noted when it is made.
long g_ruleset = -1;
__u64 g_handled = 0;

// Before the process restricts itself: the counters' folder stays open to every access the
// ruleset handles.
void KeepCountersWritable(long ruleset) {
    if (ruleset != g_ruleset || g_handled == 0)
        return;
    const int folder = ::open(LUMIVO_COVERAGE_DATA, O_PATH | O_CLOEXEC);
    if (folder < 0)
        return;
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = g_handled;
    beneath.parent_fd = folder;
    __real_syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
    ::close(folder);
}

extern "C" void DumpAndEnd(int signal) {
    __gcov_dump();
    std::signal(signal, SIG_DFL);
    __real_raise(signal);
}

// A logout's SIGTERM ends the program by the default action, unless it was started with
// the signal ignored.
[[gnu::constructor]] void CatchTerminate() {
    struct sigaction previous {};
    if (::sigaction(SIGTERM, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
        std::signal(SIGTERM, &DumpAndEnd);
}

}  // namespace

extern "C" {

[[noreturn]] void __wrap__Exit(int status) {
    __gcov_dump();
    __real__Exit(status);
}

// The program raises a signal only to end by its default action.
int __wrap_raise(int signal) {
    __gcov_dump();
    return __real_raise(signal);
}

// Every system call passes unchanged; Landlock's are watched (all their arguments are
// integers or pointers, six at most, as the system call convention has them).
long __wrap_syscall(long number, ...) {
    va_list list;
    va_start(list, number);
    long arguments[6];
    for (long& argument : arguments)
        argument = va_arg(list, long);
    va_end(list);
    if (number == SYS_landlock_restrict_self)
        KeepCountersWritable(arguments[0]);
    const long result = __real_syscall(number, arguments[0], arguments[1], arguments[2],
                                       arguments[3], arguments[4], arguments[5]);
    if (number == SYS_landlock_create_ruleset && result >= 0 && arguments[0] != 0 &&
        arguments[2] == 0) {
        g_ruleset = result;
        g_handled = reinterpret_cast<const landlock_ruleset_attr*>(arguments[0])->handled_access_fs;
    }
    return result;
}
}
