// Windows lets a program say what others may do with a file it holds open. The roster is
// opened shared for reading only: it never opens while another program writes it, and
// nobody can write it while it is read. POSIX has no such modes, so these run on Windows.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "other_handles.h"
#include "test_support.h"

namespace {

using wintest::Hold;

std::u16string Native(const CString& path) {
    return std::u16string(path.View());
}

TEST(TextOpenShared, OpensBesideReadersOnly) {
    struct Case {
        const char* name;
        Hold hold;
        int result;
    };
    const std::vector<Case> cases = {
        {"BesideAReader", Hold::Reading, 0},
        {"BesideAWriter", Hold::Writing, EACCES},
        {"BesideAnExclusiveHolder", Hold::Exclusively, EACCES},
    };
    coretest::ScratchDir dir;
    const CString path = dir.Write("roster.csv", "No,Name\n1,Ada\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const wintest::OtherHandle other(Native(path), c.hold);
            ASSERT_TRUE(other.IsOpen());
            const coretest::ReadResult held = coretest::ReadAllLines(path);
            EXPECT_EQ(held.openResult, c.result);
            if (c.result == 0) {
                EXPECT_EQ(held.lines, (std::vector<std::u16string>{u"No,Name", u"1,Ada"}));
            }
        }
        // Once the other handle is closed, nothing of it is left in the way.
        EXPECT_EQ(coretest::ReadAllLines(path).openResult, 0);
    }
}

TEST(TextOpenShared, NobodyWritesTheFileWhileItIsOpen) {
    coretest::ScratchDir dir;
    const CString path = dir.Write("roster.csv", "No,Name\n1,Ada\n");
    ASSERT_TRUE(wintest::OpenableForWriting(Native(path)));
    TextStreamPtr stream;
    ASSERT_EQ(_wfopen_s(&stream, path, u"rt,ccs=UTF-8"), 0);
    CStdioFile file(std::move(stream));
    EXPECT_FALSE(wintest::OpenableForWriting(Native(path))) << "once opened";
    CString line;
    while (file.ReadString(line)) {
    }
    EXPECT_FALSE(wintest::OpenableForWriting(Native(path))) << "read to the end, still open";
    file.Close();
    EXPECT_TRUE(wintest::OpenableForWriting(Native(path))) << "after the close";
}

}  // namespace
