#pragma once
// What another program does to a file while Lumivo opens or reads it, played by a child
// process, on Linux. The child does nothing but system calls between fork and _exit, so it
// is safe to start from a process that runs threads.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

namespace testsupport {

namespace detail {
inline void CloseIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
}  // namespace detail

// Another process that holds the file open (flags as for open: O_RDONLY, O_WRONLY, O_RDWR)
// until the object ends.
class OtherProcessHolding {
  public:
    OtherProcessHolding(const std::string& path, int flags) {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            // The parent's ends, so that the release pipe ends when the parent closes it.
            ::close(ready[0]);
            ::close(release[1]);
            const char opened = ::open(path.c_str(), flags | O_CLOEXEC) >= 0 ? 'y' : 'n';
            if (::write(ready[1], &opened, 1) == 1) {
                char ignored = 0;
                // Holds the file until the parent closes its end of the pipe.
                while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char opened = 'n';
        while (m_child > 0 && ::read(ready[0], &opened, 1) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        m_open = opened == 'y';
    }
    ~OtherProcessHolding() {
        detail::CloseIfOpen(m_release);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

    bool IsOpen() const { return m_open; }

  private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_open = false;
};

// Whether a lease on the file is being broken: someone has asked to open it in a way the
// lease holder must first give way to, and waits.
inline bool LeaseBreaking(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    char id[64];
    std::snprintf(id, sizeof id, " %02x:%02x:%llu ", ::major(info.st_dev), ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos &&
            line.find(id) != std::string::npos)
            return true;
    return false;
}

// Another process that opens the file for writing, appends a marker once the open has
// returned, and ends.
class WriterComing {
  public:
    enum class First { Opened, Waits, Neither };

    WriterComing(const std::string& path, const std::string& marker) : m_path(path) {
        int opened[2];
        if (::pipe2(opened, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(opened[0]);
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, marker.data(), marker.size()) ==
                                                static_cast<ssize_t>(marker.size());
            const char said = written ? 'y' : 'n';
            (void)::write(opened[1], &said, 1);
            ::_exit(0);
        }
        ::close(opened[1]);
        m_opened = opened[0];
    }
    ~WriterComing() {
        detail::CloseIfOpen(m_opened);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    WriterComing(const WriterComing&) = delete;
    WriterComing& operator=(const WriterComing&) = delete;

    // What the writer comes to first: its open returns, or it is seen waiting for a lease to
    // be given up. A bound on the looking keeps a lost child from hanging the test.
    First Watch() {
        for (int look = 0; look < 100000; ++look) {
            if (HasSaid())
                return First::Opened;
            if (LeaseBreaking(m_path))
                return First::Waits;
            ::usleep(200);
        }
        return First::Neither;
    }

    // Waits for the writer's word: whether its open returned and the marker went in.
    bool Opened() {
        if (m_said == 0 && m_opened >= 0)
            while (::read(m_opened, &m_said, 1) < 0 && errno == EINTR) {
            }
        return m_said == 'y';
    }

  private:
    bool HasSaid() {
        pollfd ready{m_opened, POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1)
            return false;
        Opened();
        return true;
    }

    std::string m_path;
    pid_t m_child = -1;
    int m_opened = -1;
    char m_said = 0;
};

inline void PrintTo(WriterComing::First first, std::ostream* os) {
    static const char* const kNames[] = {"Opened", "Waits", "Neither"};
    *os << kNames[static_cast<int>(first)];
}

}  // namespace testsupport
