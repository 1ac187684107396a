// Windows opens a path longer than 260 characters only in its long form (\\?\), unless the
// system was told otherwise; the roster's open gives every long path that form.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_bytes.h"
#include "test_support.h"

namespace {

TEST(LongPathForm, LongPathsGetTheLongFormAndOthersStayAsTheyAre) {
    const std::wstring deep(300, L'd');
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring form;
    };
    const std::vector<Case> cases = {
        {"ShortDrivePath", L"C:\\rosters\\roster.csv", L"C:\\rosters\\roster.csv"},
        {"LongDrivePath", L"C:\\" + deep + L"\\roster.csv",
         L"\\\\?\\C:\\" + deep + L"\\roster.csv"},
        {"LongShare", L"\\\\server\\share\\" + deep + L"\\r.csv",
         L"\\\\?\\UNC\\server\\share\\" + deep + L"\\r.csv"},
        {"AlreadyLong", L"\\\\?\\C:\\" + deep + L"\\r.csv", L"\\\\?\\C:\\" + deep + L"\\r.csv"},
        // The long form takes no "..": the full path is made first.
        {"LongWithDots", L"C:\\x\\..\\" + deep + L"\\r.csv", L"\\\\?\\C:\\" + deep + L"\\r.csv"},
        {"SlashesBecomeBackslashes", L"C:/" + deep + L"/r.csv", L"\\\\?\\C:\\" + deep + L"\\r.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::LongPathForm(c.path), c.form);
    }
}

// Folders and the file made by the system's own calls in the long form: the C++ library's
// path handling does not take it everywhere.
TEST(LongPathForm, ARosterDeeperThanTheOldLimitOpens) {
    coretest::ScratchDir dir;
    std::vector<std::wstring> folders{dir.Path().wstring()};
    for (const wchar_t* part : {L"first", L"second", L"third"})
        folders.push_back(folders.back() + L"\\" + part + std::wstring(90, L'f'));
    for (std::size_t i = 1; i < folders.size(); ++i)
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folders[i]).c_str(), nullptr));
    const std::wstring name = folders.back() + L"\\roster.csv";
    ASSERT_GT(name.size(), 260u);
    const HANDLE file = ::CreateFileW((L"\\\\?\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes = "No,Name\n1,Ada\n";
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);

    const coretest::ReadResult read = coretest::ReadAllLines(
        CString(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size())));
    EXPECT_EQ(read.openResult, 0);
    EXPECT_EQ(read.lines, (std::vector<std::u16string>{u"No,Name", u"1,Ada"}));

    ::DeleteFileW((L"\\\\?\\" + name).c_str());
    for (std::size_t i = folders.size() - 1; i > 0; --i)
        ::RemoveDirectoryW((L"\\\\?\\" + folders[i]).c_str());
}

}  // namespace
