/*
 * Checks the roster loader at three levels: cutting one line into fields, reading an open file
 * into a pool, and loading a path with a result that says how it ended. The texts are written to a
 * scratch folder in a chosen encoding, read back in one go or in parts by several threads, and
 * turned into plain vectors of strings to compare with the expected records. The failure tests
 * make the k-th read or allocation fail and look at what the pool still holds. They rest on one
 * shared text and its list of expected records, which must change together. ReadRoster and
 * LoadFile differ after a failure: the first throws and keeps the whole records from the file's
 * start, the second returns a result and leaves the pool empty.
 */
#include "roster/roster.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/core/stdiofile.h"
#include "platform/core/unicode.h"
#include "platform/testing/faults.h"
#include "tests/support/test_support.h"

namespace {

using namespace testsupport;

using Fields = std::vector<std::u16string>;
using Records = std::vector<Fields>;

// The UTF-8 form without a mark and the two forms with one. TheThreeEncodingsGiveEqualPools also
// uses the positions as pool indexes, with index 0 as the reference for the rest.
const std::vector<Form> kForms = {Form::Utf8, Form::Utf8Bom, Form::Utf16LeBom};

// The mode names UTF-8 for a file with no byte order mark; a mark at the start takes precedence,
// so the same call reads the UTF-16 form. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value, so a failed open is reported but does not end
// the test here.
CStdioFile Open(const CString& path) {
    TextStreamPtr stream;
    EXPECT_EQ(_wfopen_s(&stream, path, u"rt,ccs=UTF-8"), 0);
    return CStdioFile(std::move(stream));
}

// Replaces whatever the pool held. An empty entry in the list becomes a record with no fields,
// which is still counted in the pool's size.
void Fill(roster::Pool& pool, const Records& records) {
    pool.SetSize(0);
    for (const Fields& fields : records) {
        roster::Record record;
        for (const auto& field : fields)
            record.Add(CString(field));
        // The pool is grown by one empty record first, and the finished one is then moved into
        // that last place.
        const INT_PTR n = pool.GetSize();
        pool.SetSize(n + 1);
        pool[n] = std::move(record);
    }
}

// In one go, and in parts by several threads, with parts of a few bytes, so that their
// edges fall in every place of a line.
struct Way {
    // Passed to ReadRoster as its third argument, with the thread count as its fourth.
    std::size_t parts;
    unsigned threads;
};
// The first way is the plain reading the others must match. The last asks for more parts than some
// texts have bytes: "h\n1\n\n" is 5 bytes in UTF-8, against 40 parts.
const std::vector<Way> kWays = {{1, 1}, {4, 2}, {9, 3}, {40, 8}};

std::string WayName(const Way& way) {
    return std::to_string(way.parts) + " parts, " + std::to_string(way.threads) + " threads";
}

// Starts from a new pool each time, so nothing left by an earlier way can hide a missing record.
Records Load(const CString& path, const Way& way) {
    CStdioFile file = Open(path);
    roster::Pool pool;
    roster::ReadRoster(file, pool, way.parts, way.threads);
    return RecordsOf(pool);
}

TEST(CutFields, EveryCommaCutsAndNothingElseDoes) {
    const std::u16string longField(300, u'x');
    const std::u16string manyCommas(100'000, u',');
    struct Case {
        const char* name;
        std::u16string line;
        Fields fields;
    };
    // A line with n commas gives n + 1 fields, so 100,000 commas give 100,001 empty ones. The
    // empty line is the exception: it gives no field at all, not one empty field. Quotes do not
    // protect a comma and stay in the text, and spaces and tabs are not trimmed.
    const std::vector<Case> cases = {
        {"Typical", u"7,Alpha,,555-0101,,Chess", {u"7", u"Alpha", u"", u"555-0101", u"", u"Chess"}},
        {"LeadingComma", u",8", {u"", u"8"}},
        {"TrailingComma", u"9,", {u"9", u""}},
        {"OnlyCommas", u",,,", {u"", u"", u"", u""}},
        {"EmptyLine", u"", {}},
        {"ThreeSpaces", u"   ", {u"   "}},
        {"QuotesMeanNothing", u"\"a,b\"", {u"\"a", u"b\""}},
        {"TabsAndSpacesKept", u" a\t,\tb ,  ", {u" a\t", u"\tb ", u"  "}},
        {"LongFieldWithoutComma", longField, {longField}},
        {"HundredThousandCommas", manyCommas, Fields(100'001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roster::Record record;
        roster::CutFields(platform::EncodeUtf8(c.line), record);
        EXPECT_EQ(TextsOf(record), c.fields);
    }
}

// CutFields does not clear the record, so a caller that wants only the line's fields must pass an
// empty one. Here "a,,b" adds three fields after the one already there.
TEST(CutFields, AppendsToTheFieldsAlreadyThere) {
    roster::Record record;
    record.Add(CString(u"kept"));
    roster::CutFields("a,,b", record);
    EXPECT_EQ(TextsOf(record), (Fields{u"kept", u"a", u"", u"b"}));
}

// Every case is read in each of the three encodings the open accepts.
TEST(ReadRoster, WholeFiles) {
    struct Case {
        const char* name;
        std::u16string text;
        Records records;
    };
    // The first line is dropped whatever it holds, even a participant. A line without text in any
    // field gives no record, but a single space, tab or lone carriage return is text enough to
    // keep it. A carriage return is removed only directly before a line feed. The character 0x1A
    // ends the file: what stands before it on its line is kept, so "4,Dan" stays a record while
    // ",Club" and the line for Eve are gone. The literal in EndMarkAtStartOfLine4 is split after
    // \x1A because the escape would otherwise take the digit 4 as part of its number.
    const std::vector<Case> cases = {
        {"EmptyFile", u"", {}},
        {"HeaderOnly", u"No,Name,Chn Name\n", {}},
        {"HeaderOnlyWithoutLineEnd", u"No,Name", {}},
        {"ThreeLinesInOrder",
         u"No,Name\n1,Ann,x\n2,Bob\n3,Cy,,z\n",
         {{u"1", u"Ann", u"x"}, {u"2", u"Bob"}, {u"3", u"Cy", u"", u"z"}}},
        {"IdenticalLinesStayTwo", u"h\n5,Eve\n5,Eve\n", {{u"5", u"Eve"}, {u"5", u"Eve"}}},
        {"EmptyHeaderIgnored", u"\nA,1\n", {{u"A", u"1"}}},
        {"ParticipantInHeaderIgnored", u"1,Ann\n2,Bob\n", {{u"2", u"Bob"}}},
        {"CrLfLineEnds", u"No,Name\r\n1,Ann\r\n2,Bob\r\n", {{u"1", u"Ann"}, {u"2", u"Bob"}}},
        {"LfLineEnds", u"No,Name\n1,Ann\n2,Bob\n", {{u"1", u"Ann"}, {u"2", u"Bob"}}},
        {"LoneCrStays", u"h\na\rb,c\r,d\r\n", {{u"a\rb", u"c\r", u"d"}}},
        {"CrAtTheVeryEndStays", u"h\na,b\r", {{u"a", u"b\r"}}},
        {"LastLineWithoutLineEnd", u"h\n1,Ann\n2,Bob", {{u"1", u"Ann"}, {u"2", u"Bob"}}},
        {"BlankLineIsNobody", u"h\n1\n\n2\n", {{u"1"}, {u"2"}}},
        {"OnlyCommasIsNobody", u"h\n1\n,,,,,\n,\n2\n", {{u"1"}, {u"2"}}},
        {"BlankCrLfLineIsNobody", u"h\r\n1\r\n\r\n,,\r\n2\r\n", {{u"1"}, {u"2"}}},
        {"AnyTextKeepsALine",
         u"h\n,,x\n \n,\t,\n\r",
         {{u"", u"", u"x"}, {u" "}, {u"", u"\t", u""}, {u"\r"}}},
        {"OnlyBlankLines", u"h\n\n,,,\n\n", {}},
        {"TwoLineEndsAtTheEnd", u"h\n1\n\n", {{u"1"}}},
        {"EndMarkAtStartOfLine4",
         u"h\n2,Bo\n3,Cy\n\x1A"
         u"4,Dan\n5,Eve\n",
         {{u"2", u"Bo"}, {u"3", u"Cy"}}},
        {"EndMarkInsideLine4",
         u"h\n2,Bo\n3,Cy\n4,Dan\x1A,Club\n5,Eve\n",
         {{u"2", u"Bo"}, {u"3", u"Cy"}, {u"4", u"Dan"}}},
        {"ChineseText",
         u"编号,姓名,中文名\n1,Zhang,张三,俱乐部\n2,,李四\U00020000\n",
         {{u"1", u"Zhang", u"张三", u"俱乐部"}, {u"2", u"", u"李四\U00020000"}}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        for (const Form form : kForms) {
            const CString path = dir.Write("roster.csv", Encode(c.text, form));
            for (const Way& way : kWays) {
                SCOPED_TRACE(std::string(c.name) + " " + FormName(form) + ", " + WayName(way));
                EXPECT_EQ(Load(path, way), c.records);
            }
        }
    }
}

// Digits are ASCII, so each char widens to one UTF-16 unit without any conversion.
std::u16string Number(int i) {
    const std::string digits = std::to_string(i);
    return {digits.begin(), digits.end()};
}

// A short roster, and one of several megabytes, whose records go to spans made ready ahead
// from the file's size or, for UTF-8, are read in parts by several threads: the same records
// from each encoding and each way, every one in its place, and no span kept once the pools
// are gone.
TEST(ReadRoster, TheThreeEncodingsGiveEqualPools) {
    std::u16string large = u"No,Name,Chn Name,Tel,VIP,Club\n";
    constexpr int kLargeLines = 120'000;
    // The last line takes 55 bytes in UTF-8 and the whole text a little over 6 MB. The numbers
    // start at 0, unlike in the short roster, and rise by one a line, so a record out of place
    // shows in its first field.
    for (int i = 0; i < kLargeLines; ++i) {
        const std::u16string n = Number(i);
        large += n + u",Name " + n + u",名字,555-" + n + u",,Club of the city\n";
    }
    struct Case {
        const char* name;
        std::u16string text;
        INT_PTR records;
    };
    const std::vector<Case> cases = {
        {"short",
         u"No,Name,Chn Name,Tel,VIP,Club\n"
         u"1,Anna,安娜,555-0101,VIP,Chess club of the city\n"
         u"2,,王小明,,,\n"
         u"3,Bob\n",
         3},
        {"several megabytes", large, kLargeLines},
    };
    ScratchDir dir;
    // Taken before any pool exists, as the mark for the check at the end.
    const std::size_t spansBefore = platform::PackedSpansInUse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexes 0 to 2 hold the three encodings read in one go, index 3 the UTF-8 file read in
        // 16 parts by 4 threads, and index 4 the same file with the loader choosing parts and
        // threads.
        std::vector<roster::Pool> pools(kForms.size() + 2);
        for (std::size_t i = 0; i < kForms.size(); ++i) {
            CStdioFile file = Open(dir.Write(FormName(kForms[i]), Encode(c.text, kForms[i])));
            roster::ReadRoster(file, pools[i], 1, 1);
        }
        for (const std::size_t i : {kForms.size(), kForms.size() + 1}) {
            CStdioFile file = Open(dir.Write(FormName(Form::Utf8), Encode(c.text, Form::Utf8)));
            if (i == kForms.size())
                roster::ReadRoster(file, pools[i], 16, 4);
            else
                roster::ReadRoster(file, pools[i]);  // as the cores make it worth
        }
        // Must stop the test on a mismatch, since the next statement reads the first field of the
        // first record.
        ASSERT_EQ(pools[0].GetSize(), c.records);
        // Each record numbered by its place, one up from 0 or 1.
        const int first = pools[0][0][0] == CString(u"0") ? 0 : 1;
        // Only the first pool is checked against the numbers; the others are then compared with it
        // field by field, which proves their order too. In the large roster, record 119,999 must
        // begin with "119999".
        for (INT_PTR r = 0; r < c.records; ++r)
            ASSERT_EQ(pools[0][r][0], CString(Number(static_cast<int>(r) + first)))
                << "record " << r;
        for (std::size_t i = 1; i < pools.size(); ++i) {
            SCOPED_TRACE(i < kForms.size() ? FormName(kForms[i]) : "in parts " + std::to_string(i));
            ASSERT_EQ(pools[i].GetSize(), pools[0].GetSize());
            for (INT_PTR r = 0; r < pools[0].GetSize(); ++r) {
                ASSERT_EQ(pools[i][r].GetSize(), pools[0][r].GetSize()) << "record " << r;
                for (INT_PTR f = 0; f < pools[0][r].GetSize(); ++f)
                    ASSERT_EQ(pools[i][r][f], pools[0][r][f]) << "record " << r << " field " << f;
            }
        }
    }
    // The pools are local to the loop's body and so are gone by now. The bound allows one span
    // more than at the start instead of asking for the same count.
    EXPECT_LE(platform::PackedSpansInUse(), spansBefore + 1);
}

TEST(ReadRoster, ThePoolGrowsByWholeSteps) {
    struct Case {
        const char* name;
        INT_PTR prefilled;
        INT_PTR prefillGrowBy;  // a different step, so the loader must set its own
        int dataLines;
        INT_PTR room;
    };
    // The room is a multiple of 1,024 records: 1,024 lines fill one step exactly, and one line
    // more takes a second, 2,048. The third case expects the same 2,048 although the pool came
    // with five records and a step of 1.
    const std::vector<Case> cases = {
        {"OneStepFull", 0, 0, 1024, 1024},
        {"OneOverAStep", 0, 0, 1025, 2048},
        {"AfterASmallStep", 5, 1, 1025, 2048},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = u"No,Name\n";
        for (int i = 0; i < c.dataLines; ++i)
            text += u"n,Name\n";
        CStdioFile file = Open(dir.Write("roster.csv", ToUtf8(text)));
        roster::Pool pool;
        pool.SetSize(c.prefilled, c.prefillGrowBy);
        roster::ReadRoster(file, pool);
        EXPECT_EQ(pool.GetSize(), c.dataLines);
        EXPECT_EQ(pool.GetRoom(), c.room);
    }
}

TEST(ReadRoster, ClearsThePoolFirst) {
    struct Case {
        const char* name;
        std::u16string text;
        Records records;
    };
    const std::vector<Case> cases = {
        {"ShorterFile", u"h\n9,New\n", {{u"9", u"New"}}},
        {"EmptyFile", u"", {}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roster::Pool pool;
        // Four records, among them one with no fields and one with a single field, so the pool is
        // longer than either file's result. The empty file must clear it too, although it has no
        // line to read.
        Fill(pool, {{u"1", u"Old"}, {u"2", u"Older"}, {}, {u"3"}});
        CStdioFile file = Open(dir.Write("roster.csv", ToUtf8(c.text)));
        roster::ReadRoster(file, pool);
        EXPECT_EQ(RecordsOf(pool), c.records);
    }
}

// Fields longer than a CString's inline room take blocks of their own, so allocation
// failures can strike inside a record as well as between records.
const std::u16string kFailureText =
    u"No,Name,Chn Name,Tel,VIP,Club\n"
    u"1,Anna Maria Lindqvist,安娜,555-0101,,Chess club\n"
    u"2,Bob,鲍勃,555-0102,VIP,The city rowing club\n"
    u"3,Cy\n"
    u"4,Dana Christina Oyelaran,,555-0104,,Go club of the north\n"
    u"5,Eve,夏娃,555-0105,,\n";

// What kFailureText must give, line by line. Eve's line ends in two commas, so her record has six
// fields, the last two empty, while Cy's has only two.
Records FailureRecords() {
    return {{u"1", u"Anna Maria Lindqvist", u"安娜", u"555-0101", u"", u"Chess club"},
            {u"2", u"Bob", u"鲍勃", u"555-0102", u"VIP", u"The city rowing club"},
            {u"3", u"Cy"},
            {u"4", u"Dana Christina Oyelaran", u"", u"555-0104", u"", u"Go club of the north"},
            {u"5", u"Eve", u"夏娃", u"555-0105", u"", u""}};
}

// The records left behind must be the file's first ones, each one whole.
void ExpectWholePrefix(const Records& got, const Records& all) {
    // Guards the indexing below. It leaves only this function, so the caller carries on after a
    // pool that is too long.
    ASSERT_LE(got.size(), all.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], all[i]) << "record " << i;
}

TEST(ReadRoster, AReadFailureEscapesAndKeepsTheRecordsBeforeIt) {
    const Records all = FailureRecords();
    ScratchDir dir;
    const CString path = dir.Write("roster.csv", ToUtf8(kFailureText));
    // Call 1 reads the header, calls 2 .. 6 the records, call 7 meets the end.
    const long calls = static_cast<long>(all.size()) + 2;
    // The file is opened before the fault is set, so k counts from the load's first read.
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("failing call " + std::to_string(k));
        CStdioFile file = Open(path);
        roster::Pool pool;
        {
            FaultsOff off;
            platform::faults::FailReadAt(k);
            EXPECT_THROW(roster::ReadRoster(file, pool), CFileException);
        }
        // Calls 1 and 2 fail before any record is stored; from there each call adds one. With five
        // records, call 7 fails at the end of the file and all five remain.
        const std::size_t before = k >= 2 ? static_cast<std::size_t>(k - 2) : 0;
        EXPECT_EQ(RecordsOf(pool), Records(all.begin(), all.begin() + static_cast<long>(before)));
    }
}

// Fails the k-th allocation (memory) or read of a load, for k = 1, 2, ... until a load no
// longer fails: each failed load must have raised the layer's error of that kind and left
// the file's first records, each whole; the last, all of them.
struct Walked {
    // The load that succeeds is not counted, so this is one less than the k that ended the walk.
    long failures = 0;
    // The longest run of records that a failed load left behind.
    std::size_t mostKept = 0;
};

Walked WalkFailures(const CString& path, const Records& all, bool memory, const Way& way) {
    Walked walked;
    for (long k = 1;; ++k) {
        SCOPED_TRACE(std::string(memory ? "failing allocation " : "failing read ") +
                     std::to_string(k));
        // Stops a walk that would never end if each load kept failing. The return is written out
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_LT(k, 10'000) << "the injected failure is never reached";
        if (k >= 10'000)
            return walked;
        CStdioFile file = Open(path);
        roster::Pool pool;
        bool failed = false;
        {
            FaultsOff off;
            if (memory)
                platform::faults::FailAllocationAt(k);
            else
                platform::faults::FailReadAt(k);
            try {
                roster::ReadRoster(file, pool, way.parts, way.threads);
            } catch (const CMemoryException&) {
                // Only the error of the injected kind counts as the expected failure. One of the
                // other kind leaves the flag false, so the pool is compared with the full list and
                // a short one fails the test.
                failed = memory;
            } catch (const CFileException&) {
                failed = !memory;
            }
        }
        // Copied out after the inner block has closed, so the guard's scope covers the load alone
        // and not the copying.
        const Records got = RecordsOf(pool);
        if (!failed) {
            EXPECT_EQ(got, all);
            return walked;
        }
        ++walked.failures;
        ExpectWholePrefix(got, all);
        walked.mostKept = std::max(walked.mostKept, got.size());
    }
}

TEST(ReadRoster, AnAllocationFailureEscapesAndKeepsOnlyWholeRecords) {
    const Records all = FailureRecords();
    ScratchDir dir;
    const CString path = dir.Write("roster.csv", ToUtf8(kFailureText));
    const Walked walked = WalkFailures(path, all, true, {1, 1});
    // The pool and every record with fields need a block, so there is a failure before
    // the first record and one inside the last.
    EXPECT_GT(walked.failures, static_cast<long>(all.size()));
    // Four of the five: the last record was lost while being built. A value of five would mean
    // that an allocation can still fail after every record is stored.
    EXPECT_EQ(walked.mostKept, all.size() - 1);
}

// Read in parts, a failure in any part, whichever thread meets it, leaves the records of the
// file's start, each whole, as reading in one go would.
TEST(ReadRoster, InPartsAFailureKeepsTheFilesFirstRecords) {
    const Records all = FailureRecords();
    ScratchDir dir;
    const CString path = dir.Write("roster.csv", ToUtf8(kFailureText));
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "reads");
        // Only the number of failures is checked here, not the most records kept, because what
        // remains depends on the part the failure strikes. WalkFailures has already checked each
        // remainder as a whole prefix.
        EXPECT_GT(WalkFailures(path, all, memory, {5, 3}).failures, static_cast<long>(all.size()));
    }
}

// A pool that held a record before the load, to see whether the load left it alone.
const Records kBefore = {{u"earlier"}};

TEST(LoadFile, EndsWholeUnopenedOrIncomplete) {
    ScratchDir dir;
    const Records all = FailureRecords();
    const CString whole = dir.Write("roster.csv", ToUtf8(kFailureText));
    struct Case {
        const char* name;
        CString path;
        long failingRead;  // 0: none
        roster::Loaded loaded;
        Records records;
    };
    // A file that cannot be opened leaves the pool's earlier record in place, while a load that
    // breaks off empties the pool, even when the failing read is the seventh, after all five
    // records were read. An empty file counts as whole, with no records. The bytes starting FE FF
    // are given with their length, 6, because they contain zeros that would end a plain C string.
    const std::vector<Case> cases = {
        {"a whole file", whole, 0, roster::Loaded::Whole, all},
        {"an empty file", dir.Write("empty.csv", ""), 0, roster::Loaded::Whole, {}},
        {"no such file", PathText(dir.Path() / "missing.csv"), 0, roster::Loaded::NotOpened,
         kBefore},
        {"begins FE FF", dir.Write("big-endian.csv", Bytes("\xFE\xFF\0N\0o", 6)), 0,
         roster::Loaded::NotOpened, kBefore},
        {"a folder", PathText(dir.Path()), 0, roster::Loaded::NotOpened, kBefore},
        {"the read fails at the header", whole, 1, roster::Loaded::Incomplete, {}},
        {"the read fails at the third line", whole, 3, roster::Loaded::Incomplete, {}},
        {"the read fails at the end",
         whole,
         static_cast<long>(all.size()) + 2,
         roster::Loaded::Incomplete,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roster::Pool pool;
        Fill(pool, kBefore);
        roster::Loaded loaded;
        {
            FaultsOff off;
            // Set before LoadFile opens the file, yet a failure of read 1 must still end as
            // Incomplete and not as NotOpened.
            platform::faults::FailReadAt(c.failingRead);
            loaded = roster::LoadFile(c.path, pool);
        }
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(RecordsOf(pool), c.records);
    }
}

TEST(LoadFile, MemoryRunningOutAnywhereLeavesNoPartOfTheRoster) {
    ScratchDir dir;
    const Records all = FailureRecords();
    const CString path = dir.Write("roster.csv", ToUtf8(kFailureText));
    long failures = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("failing allocation " + std::to_string(k));
        ASSERT_LT(k, 10'000) << "the injected failure is never reached";
        roster::Pool pool;
        // Filled before the fault is set, so these allocations do not use up the count. The
        // earlier record shows that a failed load clears the pool and does not just leave it
        // untouched.
        Fill(pool, kBefore);
        roster::Loaded loaded;
        {
            FaultsOff off;
            platform::faults::FailAllocationAt(k);
            loaded = roster::LoadFile(path, pool);
        }
        // The first k beyond the load's last allocation lets it finish, which ends the walk. Every
        // smaller k must come back as Incomplete with an empty pool, and no exception may escape
        // LoadFile.
        if (loaded == roster::Loaded::Whole) {
            EXPECT_EQ(RecordsOf(pool), all);
            break;
        }
        ++failures;
        EXPECT_EQ(loaded, roster::Loaded::Incomplete);
        EXPECT_EQ(RecordsOf(pool), Records{});
    }
    EXPECT_GT(failures, static_cast<long>(all.size())) << "a failure inside every record";
}

}  // namespace
