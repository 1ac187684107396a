/*
 * Checks the message and the report kind that the exception types give, and that a string table
 * registered by the program takes precedence over the layer's own text. The exceptions are built
 * by factories in a table of cases and looked at only through their base class. The string test
 * changes state that outlives each call, so it collects its results first, puts the table back and
 * only then compares.
 */
#include "platform/core/exceptions.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/string_table.h"
#include "test_support.h"

namespace {

struct Case {
    const char* name;
    // A factory and not a finished object: the rows are copied out of an initializer list, which a
    // unique_ptr member would not allow.
    std::function<std::unique_ptr<CException>()> make;
    std::u16string message;
    CException::Report report;
};

const std::vector<Case> kCases = {
    {"InvalidArgument", [] { return std::make_unique<CInvalidArgException>(); },
     u"Encountered an improper argument.", CException::Report::Stop},
    {"Memory", [] { return std::make_unique<CMemoryException>(); }, u"Out of memory.",
     CException::Report::Exclamation},
    {"FileWithoutName", [] { return std::make_unique<CFileException>(); },
     u"An unknown error occurred while accessing an unnamed file.", CException::Report::Stop},
    {"FileWithName", [] { return std::make_unique<CFileException>(CString(u"roster.csv")); },
     u"An unknown error occurred while accessing roster.csv.", CException::Report::Stop},
    {"FileWithLongName",
     [] { return std::make_unique<CFileException>(CString(u"Prize winners (final) \u00E9.csv")); },
     u"An unknown error occurred while accessing Prize winners (final) \u00E9.csv.",
     CException::Report::Stop},
    {"User", [] { return std::make_unique<CUserException>(); }, u"", CException::Report::Silent},
};

TEST(Exceptions, MessagesAndHowTheyAreReported) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CException> e = c.make();
        EXPECT_EQ(e->GetErrorMessage(), c.message);
        EXPECT_EQ(e->GetReport(), c.report);
    }
}

TEST(Exceptions, FileExceptionKeepsItsName) {
    EXPECT_EQ(CFileException(CString(u"roster.csv")).GetFileName(), u"roster.csv");
    EXPECT_TRUE(CFileException().GetFileName().IsEmpty());
}

// The program's own table takes the place of the layer's text under the same number.
TEST(StringTable, ProgramStringsReplaceTheLayersOwn) {
    // Static storage keeps the entries alive for as long as they stay registered.
    static constexpr platform::StringEntry kProgram[] = {
        {platform::IDS_OUT_OF_MEMORY, u"Lumivo ran out of memory."},
        {4711, u"Draw a winner"},
    };
    platform::RegisterStringTable(kProgram);
    const CString replaced = CMemoryException().GetErrorMessage();
    const CString own = platform::LoadString(4711);
    const CString untouched = CInvalidArgException().GetErrorMessage();
    const bool hasOwn = platform::HasString(4711);
    const bool hasMissing = platform::HasString(4712);
    // An empty table undoes the registration before anything is compared, so later tests see the
    // layer's own strings again.
    platform::RegisterStringTable({});

    EXPECT_EQ(replaced, u"Lumivo ran out of memory.");
    EXPECT_EQ(own, u"Draw a winner");
    EXPECT_EQ(untouched, u"Encountered an improper argument.");
    EXPECT_TRUE(hasOwn);
    EXPECT_FALSE(hasMissing);
    // From here on the empty table is in force: the memory text is the layer's again and 4711 is
    // gone.
    EXPECT_TRUE(platform::LoadString(4712).IsEmpty());
    EXPECT_EQ(CMemoryException().GetErrorMessage(), u"Out of memory.");
    EXPECT_FALSE(platform::HasString(4711));
}

}  // namespace
