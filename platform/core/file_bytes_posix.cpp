// Files through POSIX: open, fstat, read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/core/file_bytes.h"

namespace platform {
namespace {
class FileBytes : public ByteSource {
  public:
    explicit FileBytes(int fd) : m_fd(fd) {}
    ~FileBytes() override { ::close(m_fd); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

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
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return EACCES;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return EACCES;
    source = std::move(file);
    return 0;
}

}  // namespace platform
