// Files through POSIX: open, fstat, read; on Linux a read lease.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/core/file_bytes.h"

namespace platform {
namespace {
#ifdef F_SETLEASE
// The system tells a lease holder with SIGIO that someone waits to open the file for writing.
// Nothing is to be done then, since the lease goes with the close, but by default SIGIO would
// end the process: unless the program handles it already, it is ignored.
void IgnoreLeaseBreaks() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGIO, &ignore, nullptr);
}
#endif

class FileBytes : public ByteSource {
  public:
    explicit FileBytes(int fd) : m_fd(fd) {}
    ~FileBytes() override {
#ifdef F_SETLEASE
        // Given up before the close: a copy of the descriptor in a forked child would keep it.
        if (m_leased)
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
#endif
        ::close(m_fd);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Shared for reading only, as far as the system allows: a read lease cannot be had while
    // anyone has the file open for writing, and while it is held an open for writing waits
    // until the file is closed (or until the system breaks the lease, lease-break-time
    // seconds later). False only when a writer has the file open; where no lease can be had
    // (a file of another owner, a file system without leases) the file is read without one.
    bool ShareForReadingOnly() {
#ifdef F_SETLEASE
        IgnoreLeaseBreaks();
        m_leased = ::fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0;
        return m_leased || errno != EAGAIN;
#else
        return true;
#endif
    }

    void SetSize(off_t size) noexcept {
        m_size = size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    std::size_t ExpectedBytes() const noexcept override {
        return m_size;
    }

    long long Read(char* buffer, std::size_t count) override {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, count);
            if (got >= 0)
                return got;
            if (errno != EINTR)
                return -1;
        }
    }

  private:
    int m_fd;
    bool m_leased = false;
    std::size_t m_size = 0;
};
}  // namespace

int OpenFileBytes(const CString& path, std::unique_ptr<ByteSource>& source) {
    std::string native;
    try {
        native = std::filesystem::path(std::u16string(path.View())).native();
    } catch (const std::exception&) {
        return ENOENT;  // no name of the system's can be made of it
    }
    if (native.empty() || native.find('\0') != std::string::npos)
        return ENOENT;
    // Non-blocking only for the open itself: a FIFO without a writer would wait for ever.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ENOENT : EACCES;
    auto file = std::make_unique<FileBytes>(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !file->ShareForReadingOnly())
        return EACCES;
    file->SetSize(status.st_size);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return EACCES;
    source = std::move(file);
    return 0;
}

}  // namespace platform
