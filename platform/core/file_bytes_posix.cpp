// Files through POSIX: open, fstat, read and pread; on Linux a read lease.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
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

// The open file, shared by a source and the parts made from it: the last one closes it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
#ifdef F_SETLEASE
        // Given up before the close: a copy of the descriptor in a forked child would keep it.
        if (m_leased)
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
#endif
        ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Fd() const noexcept {
        return m_fd;
    }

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

  private:
    int m_fd;
    bool m_leased = false;
};

// Read in turn from the file's own position; parts read at their own offsets (pread), which
// leaves that position alone.
class FileBytes : public ByteSource {
  public:
    FileBytes(std::shared_ptr<Descriptor> file, std::size_t size, std::size_t begin, bool part)
        : m_file(std::move(file)), m_size(size), m_begin(begin), m_pos(begin), m_part(part) {}

    std::size_t ExpectedBytes() const noexcept override {
        return m_size > m_begin ? m_size - m_begin : 0;
    }

    long long Read(char* buffer, std::size_t count) override {
        for (;;) {
            const ssize_t got =
                m_part ? ::pread(m_file->Fd(), buffer, count, static_cast<off_t>(m_pos))
                       : ::read(m_file->Fd(), buffer, count);
            if (got >= 0) {
                m_pos += static_cast<std::size_t>(got);
                return got;
            }
            if (errno != EINTR)
                return -1;
        }
    }

    std::unique_ptr<ByteSource> From(std::size_t offset) const override {
        return std::make_unique<FileBytes>(m_file, m_size, m_begin + offset, true);
    }

  private:
    std::shared_ptr<Descriptor> m_file;
    std::size_t m_size;   // as the file was opened
    std::size_t m_begin;  // where the first read started
    std::size_t m_pos;
    bool m_part;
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
    auto file = std::make_shared<Descriptor>(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !file->ShareForReadingOnly())
        return EACCES;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return EACCES;
    const std::size_t size = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    source = std::make_unique<FileBytes>(std::move(file), size, 0, false);
    return 0;
}

}  // namespace platform
