// On Linux the roster is opened under a read lease, the system's nearest thing to opening it
// shared for reading only: it never opens while another program has it open for writing, and
// a program that opens it for writing while it is read waits until it is closed. Where no
// lease can be had, the file is read as it is.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/support/other_process.h"

namespace {

using coretest::ReadAllLines;
using testsupport::OtherProcessHolding;
using testsupport::WriterComing;

std::string Native(const CString& path) {
    return path.ToUtf8();
}

// Why the file gets no lease here: the errno of a read lease refused, 0 if one is given.
int LeaseRefusal(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

std::vector<std::u16string> LinesOf(const std::string& path) {
    std::vector<std::u16string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::filesystem::path(line).u16string());
    return lines;
}

TEST(TextOpenLease, OpensBesideReadersOnly) {
    struct Case {
        const char* name;
        int flags;
        int result;
    };
    const std::vector<Case> cases = {
        {"BesideAReader", O_RDONLY, 0},
        {"BesideAWriter", O_WRONLY | O_APPEND, EACCES},
        {"BesideAReaderAndWriter", O_RDWR, EACCES},
    };
    coretest::ScratchDir dir;
    const CString path = dir.Write("roster.csv", "No,Name\n1,Ada\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const OtherProcessHolding other(Native(path), c.flags);
            ASSERT_TRUE(other.IsOpen());
            const coretest::ReadResult held = ReadAllLines(path);
            EXPECT_EQ(held.openResult, c.result);
            if (c.result == 0) {
                EXPECT_EQ(held.lines, (std::vector<std::u16string>{u"No,Name", u"1,Ada"}));
            }
        }
        // Once the other program has closed it, nothing of it is left in the way.
        EXPECT_EQ(ReadAllLines(path).openResult, 0);
    }
}

TEST(TextOpenLease, AWriterWaitsUntilTheFileIsClosed) {
    coretest::ScratchDir dir;
    const CString path = dir.Write("roster.csv", "No,Name\n1,Ada\n2,Bo\n");
    TextStreamPtr stream;
    ASSERT_EQ(_wfopen_s(&stream, path, u"rt,ccs=UTF-8"), 0);
    CStdioFile file(std::move(stream));
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    WriterComing writer(Native(path), "3,Cy\n");
    ASSERT_EQ(writer.Watch(), WriterComing::First::Waits)
        << "the writer must wait while the file is being read";
    std::vector<std::u16string> rest;
    while (file.ReadString(line))
        rest.emplace_back(line.View());
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"1,Ada", u"2,Bo"}));
    EXPECT_EQ(LinesOf(Native(path)).size(), 3u) << "read to the end, still open: no marker";
    file.Close();
    ASSERT_TRUE(writer.Opened()) << "after the close the writer gets in";
    EXPECT_EQ(LinesOf(Native(path)).back(), u"3,Cy");
}

TEST(TextOpenLease, ReadsOnAFileSystemWithoutLeases) {
    // The process file system holds regular files, and newer kernels give no leases there.
    const std::string path = "/proc/version";
    if (LeaseRefusal(path) == 0)
        GTEST_SKIP() << "this kernel gives leases on " << path;
    const coretest::ReadResult read = ReadAllLines(coretest::PathText(path));
    EXPECT_EQ(read.openResult, 0);
    EXPECT_EQ(read.lines, LinesOf(path));
    EXPECT_FALSE(read.lines.empty());
}

// What a child process that is not the file's owner and has no right to leases finds,
// as an exit status: 0 the file read whole, 1 a lease given after all, 2 the open failed,
// 3 other lines.
int ReadAsAnotherUser(const std::string& path, const std::vector<std::u16string>& expected) {
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(4);
        if (LeaseRefusal(path) != EACCES)
            ::_exit(1);
        TextStreamPtr stream;
        if (_wfopen_s(&stream, coretest::PathText(path), u"rt,ccs=UTF-8") != 0)
            ::_exit(2);
        CStdioFile file(std::move(stream));
        std::vector<std::u16string> lines;
        for (CString line; file.ReadString(line);)
            lines.emplace_back(line.View());
        ::_exit(lines == expected ? 0 : 3);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TextOpenLease, ReadsAFileOfAnotherOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to read as a user that does not own the file";
    coretest::ScratchDir dir;
    const CString path = dir.Write("roster.csv", "No,Name\n1,Ada\n");
    namespace fs = std::filesystem;
    fs::permissions(dir.Path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(Native(path), fs::perms::others_read, fs::perm_options::add);
    EXPECT_EQ(ReadAsAnotherUser(Native(path), {u"No,Name", u"1,Ada"}), 0);
}

}  // namespace
