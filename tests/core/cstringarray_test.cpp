#include "platform/core/cstringarray.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"
#include "platform/testing/faults.h"
#include "test_support.h"

namespace {

using testsupport::Texts;
using testsupport::TextsOf;

// Counts allocations while alive, failing none.
class AllocationCount {
  public:
    AllocationCount() { platform::faults::FailAllocationAt(std::numeric_limits<long>::max()); }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    ~AllocationCount() { platform::faults::FailAllocationAt(0); }
    long Counted() const { return platform::faults::AllocationsCounted(); }
};

const std::u16string kLong(70'000, u'x');  // offsets past 16 bits
// Ends take one byte up to 255 bytes of text (each text's byte behind it counted), two up
// to 65,535: texts that end on either side of those marks.
const std::u16string k250(250, u'x');
const std::u16string k65530(65'530, u'y');

// What the layout stores: every text as UTF-8 (a lone surrogate, like any unit from U+0800,
// in three bytes, as EncodeUtf8's U+FFFD for it takes), and one byte behind each.
std::size_t StoredBytesOf(const Texts& texts) {
    std::size_t bytes = 0;
    for (const std::u16string& text : texts)
        bytes += platform::EncodeUtf8(text).size() + 1;
    return bytes;
}

TEST(CStringArrayTexts, ReadBackUnitForUnit) {
    struct Case {
        const char* name;
        Texts texts;
    };
    const std::vector<Case> cases = {
        {"Empty", {}},
        {"OneEmptyText", {u""}},
        {"EmptiesAround", {u"", u"a", u"", u""}},
        {"Ascii", {u"21", u"Hannah Kowalski", u"", u"555-0177", u"VIP", u"Rowing Club"}},
        {"LatinOneUpToFF", {u"Zoë", u"\u00FF\u00E9\u0000x"}},
        {"FirstPastFF", {u"ok", u"\u0100"}},
        {"Cjk", {u"1", u"陈晨曦", u"羽毛球俱乐部"}},
        {"WideFirstThenNarrow", {u"书法社", u"Chess Club", u""}},
        {"LoneSurrogatesKept",
         {u"\xD800",
          u"a\xDC00"
          u"b"}},
        {"GrowsPastOneByteEnds", {u"a", u"bc", u"", u"陈", k250, u"z"}},
        {"GrowsPastTwoByteEnds", {u"a", u"bc", u"", k250, u"陈", k65530, u"z"}},
        {"LongNarrow", {kLong, u"after"}},
        {"LongWide", {u"é" + kLong + u"陈", u"tail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringArray array;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(array.Add(c.texts[i]), static_cast<INT_PTR>(i));
        EXPECT_EQ(array.GetSize(), static_cast<INT_PTR>(c.texts.size()));
        EXPECT_EQ(array.GetUpperBound(), array.GetSize() - 1);
        EXPECT_EQ(array.IsEmpty(), c.texts.empty());
        EXPECT_EQ(TextsOf(array), c.texts);
        EXPECT_EQ(array.StoredBytes(), StoredBytesOf(c.texts));
    }
}

// Both forms: texts added one by one, and a split line, whose pieces are found by scanning.
TEST(CStringArrayTexts, RefusesIndexesOutsideTheArray) {
    struct Case {
        Texts texts;
        const char* line;  // split into an empty array instead, when not null
    };
    const Case cases[] = {
        {{}, nullptr},     {{u"one"}, nullptr},           {{u"a", u"陈", u""}, nullptr},
        {{u"one"}, "one"}, {{u"a", u"陈", u""}, "a,陈,"}, {{u"", u"", u""}, ",,"},
    };
    for (const Case& c : cases) {
        CStringArray array;
        if (c.line != nullptr) {
            array.AddSplit(c.line, ',');
        } else {
            for (const std::u16string& text : c.texts)
                array.Add(text);
        }
        const auto size = static_cast<INT_PTR>(c.texts.size());
        SCOPED_TRACE(c.line != nullptr ? c.line : "added");
        SCOPED_TRACE(size);
        EXPECT_EQ(array.GetSize(), size);
        for (INT_PTR bad : {INT_PTR{-1}, size, size + 1, std::numeric_limits<INT_PTR>::min(),
                            std::numeric_limits<INT_PTR>::max()}) {
            EXPECT_THROW(array[bad], CInvalidArgException) << bad;
            EXPECT_THROW(array.GetAt(bad), CInvalidArgException) << bad;
        }
        EXPECT_EQ(TextsOf(array), c.texts);
    }
}

TEST(CStringArrayTexts, TheTextReadIsACopyOfItsOwn) {
    CStringArray array;
    array.Add(u"a field longer than the inline room");
    CString copy = array[0];
    copy += u" and more";
    array.RemoveAll();
    EXPECT_EQ(copy, u"a field longer than the inline room and more");
    EXPECT_EQ(array.GetSize(), 0);
}

TEST(CStringArraySplit, PiecesBetweenSeparatorsJoinTheArray) {
    struct Case {
        const char* name;
        Texts before;  // already in the array
        std::u16string text;
        Texts after;
    };
    const std::vector<Case> cases = {
        {"NoSeparator", {}, u"one", {u"one"}},
        {"EmptyText", {}, u"", {u""}},
        {"OnlySeparators", {}, u",,", {u"", u"", u""}},
        {"EmptiesAtBothEnds", {}, u",a,,b,", {u"", u"a", u"", u"b", u""}},
        {"Row",
         {},
         u"21,Hannah Kowalski,,555-0177,VIP,Rowing Club",
         {u"21", u"Hannah Kowalski", u"", u"555-0177", u"VIP", u"Rowing Club"}},
        {"Cjk", {}, u"7,Wei Chen,陈晨曦,,书法社", {u"7", u"Wei Chen", u"陈晨曦", u"", u"书法社"}},
        {"BehindNarrowTexts", {u"x", u"yz"}, u"a,b", {u"x", u"yz", u"a", u"b"}},
        {"WideBehindNarrowTexts", {u"x"}, u"陈,b", {u"x", u"陈", u"b"}},
        {"NarrowBehindWideTexts", {u"陈"}, u"a,", {u"陈", u"a", u""}},
        {"OtherControlsAreText", {}, u"a\tb\r,\x1A", {u"a\tb\r", u"\x1A"}},
        // 254 and 255 bytes: the split's block holds 255 bytes (one-byte ends) or 256 (two).
        {"LastOfOneByteEnds", {}, k250 + u",a,b", {k250, u"a", u"b"}},
        {"FirstOfTwoByteEnds", {}, k250 + u",a,bc", {k250, u"a", u"bc"}},
        {"BehindTextsPastOneByteEnds", {k250}, u"a,b,c", {k250, u"a", u"b", u"c"}},
        {"PastTwoByteEnds", {}, k65530 + u",a,b,c,d", {k65530, u"a", u"b", u"c", u"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultsOff off;
        CStringArray array;
        for (const std::u16string& text : c.before)
            array.Add(text);
        AllocationCount count;
        array.AddSplit(platform::EncodeUtf8(c.text), ',');
        EXPECT_LE(count.Counted(), 1) << "one block at most";
        EXPECT_EQ(TextsOf(array), c.after);
        EXPECT_EQ(array.StoredBytes(), StoredBytesOf(c.after));
    }
}

// A split into an empty array is kept as its line, the pieces found by scanning: whatever
// comes next must find them all, also what turns the line into texts with their ends.
TEST(CStringArraySplit, EveryOperationAfterASplitSeesItsPieces) {
    struct Case {
        const char* name;
        std::function<void(CStringArray&)> then;
        Texts after;
    };
    const std::vector<Case> cases = {
        {"Nothing", [](CStringArray&) {}, {u"a", u"", u"bc", u"d"}},
        {"Add", [](CStringArray& a) { a.Add(u"e"); }, {u"a", u"", u"bc", u"d", u"e"}},
        {"AddWide", [](CStringArray& a) { a.Add(u"陈"); }, {u"a", u"", u"bc", u"d", u"陈"}},
        {"AddLong", [](CStringArray& a) { a.Add(kLong); }, {u"a", u"", u"bc", u"d", kLong}},
        {"SplitAgain",
         [](CStringArray& a) { a.AddSplit("x,,y", ','); },
         {u"a", u"", u"bc", u"d", u"x", u"", u"y"}},
        {"SplitWide",
         [](CStringArray& a) { a.AddSplit("陈,z", ','); },
         {u"a", u"", u"bc", u"d", u"陈", u"z"}},
        {"ReserveMuchMore",
         [](CStringArray& a) { a.Reserve(10, 100'000); },
         {u"a", u"", u"bc", u"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringArray array;
        array.AddSplit("a,,bc,d", ',');
        EXPECT_EQ(array.GetSize(), 4);
        c.then(array);
        ASSERT_EQ(array.GetSize(), static_cast<INT_PTR>(c.after.size()));
        // Back to front: the last piece's end is known before the others are worked out.
        for (INT_PTR i = array.GetUpperBound(); i >= 0; --i)
            EXPECT_EQ(array[i], c.after[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(TextsOf(array), c.after);
    }
}

// The pieces of a text between separators, as the tests' own reference.
Texts PiecesOf(std::u16string_view text, char16_t separator) {
    Texts pieces(1);
    for (char16_t unit : text) {
        if (unit == separator)
            pieces.emplace_back();
        else
            pieces.back() += unit;
    }
    return pieces;
}

// n units of a text in which every third one is the separator, starting with one: pieces
// end in every place of the 16-byte blocks a line is copied in.
std::u16string EveryThirdASeparator(std::size_t n, char16_t separator) {
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i)
        text += i % 3 == 0 ? separator : static_cast<char16_t>(u'a' + i % 26);
    return text;
}

// A line keeps its length in a head of one byte up to 127 bytes and of four beyond, and
// its separators as a byte of its own: the pieces come back from lines on either side of
// those sizes, of any separator below U+0080, and from the lines the heap holds, both as
// the line and once an Add has turned it into texts with their ends.
TEST(CStringArraySplit, ALineComesBackWhateverItsLengthAndSeparator) {
    struct Case {
        const char* name;
        std::u16string text;
        char16_t separator;
    };
    const std::u16string x126(126, u'x');
    const std::vector<Case> cases = {
        {"Empty", u"", u','},
        {"OnlyASeparator", u",", u','},
        {"OneByte", u"a", u','},
        {"Blocks15", EveryThirdASeparator(15, u','), u','},
        {"Blocks16", EveryThirdASeparator(16, u','), u','},
        {"Blocks17", EveryThirdASeparator(17, u','), u','},
        {"Blocks33", EveryThirdASeparator(33, u';'), u';'},
        {"126Bytes", x126, u','},
        {"127BytesLastOfTheShortHead", x126 + u",", u','},
        {"128BytesFirstOfTheLongHead", u"," + x126 + u",", u','},
        {"127BytesWide", u"陈," + std::u16string(124, u'y'), u','},
        {"128BytesWide", u"陈," + std::u16string(125, u'y'), u','},
        {"OtherSeparatorsAreText", u"a;b,c\t;", u';'},
        {"NulSeparator", std::u16string(u"a\0b\0", 4), u'\0'},
        {"DelSeparator",
         u"a\x7F"
         u"b,c",
         u'\x7F'},
        {"CjkAndSupplementary", u"陈晨曦,\U00020000,羽毛球俱乐部", u','},
        // 65,536 bytes with the head, the most a packed block holds; one more, the heap's.
        {"AtThePackedLimit", std::u16string(65'530, u'p') + u",a", u','},
        {"PastThePackedLimit", std::u16string(65'531, u'p') + u",a", u','},
        {"VeryLong", std::u16string(1'000'000, u'v') + u",," + std::u16string(300, u'w'), u','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts pieces = PiecesOf(c.text, c.separator);
        for (bool turnedIntoTexts : {false, true}) {
            SCOPED_TRACE(turnedIntoTexts ? "then Add" : "as the line");
            CStringArray array;
            array.AddSplit(platform::EncodeUtf8(c.text), static_cast<char>(c.separator));
            Texts expected = pieces;
            if (turnedIntoTexts) {
                array.Add(u"added");
                expected.push_back(u"added");
            }
            ASSERT_EQ(array.GetSize(), static_cast<INT_PTR>(expected.size()));
            EXPECT_EQ(array[array.GetUpperBound()], expected.back());
            EXPECT_EQ(TextsOf(array), expected);
            EXPECT_EQ(array.StoredBytes(), StoredBytesOf(expected));
        }
    }
}

// The bytes between a packed block cut just before the line's block and one cut just
// after it: what the line costs, since packed blocks are cut one behind the other.
std::ptrdiff_t PackedCostOf(const std::string& line) {
    for (int attempt = 0;; ++attempt) {
        auto* const before = static_cast<unsigned char*>(platform::AllocatePackedBlock(1));
        CStringArray array;
        array.AddSplit(line, ',');
        auto* const after = static_cast<unsigned char*>(platform::AllocatePackedBlock(1));
        const std::ptrdiff_t cost = after - (before + 1);
        platform::FreePackedBlock(before, 1);
        platform::FreePackedBlock(after, 1);
        // Otherwise a new span began in between: once more, at the start of that span.
        if ((cost >= 0 && cost <= static_cast<std::ptrdiff_t>(platform::kMaxPackedBytes)) ||
            attempt == 2)
            return cost;
    }
}

// A million records cost what they cost beside their text a million times over: a line
// of up to 127 bytes takes one byte more than its text, a longer one four, no padding.
TEST(CStringArraySplit, ALineCostsItsHeadBesideItsBytes) {
    struct Case {
        std::size_t bytes;
        std::ptrdiff_t cost;
    };
    const Case cases[] = {{0, 1},     {1, 2},       {2, 3},          {3, 4},
                          {45, 46},   {126, 127},   {127, 128},      {128, 132},
                          {129, 133}, {1000, 1004}, {65'532, 65'536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string line(c.bytes, 'n');
        for (std::size_t at = 3; at < line.size(); at += 7)
            line[at] = ',';
        EXPECT_EQ(PackedCostOf(line), c.cost);
    }
}

// Records of every head size in a pool, moved bitwise as it grows and as records leave it,
// read back whole; once the pool is empty, every span they took goes back.
TEST(CStringArraySplit, LinesMovedInAPoolKeepTheirPieces) {
    const std::string lines[] = {"", "a,b", std::string(127, 's'), std::string(128, 'l') + ",x",
                                 std::string(70'000, 'h') + ",y"};
    constexpr INT_PTR kRecords = 3000;
    const std::size_t spansBefore = platform::PackedSpansInUse();
    {
        CArray<CStringArray, const CStringArray&> pool;
        for (INT_PTR i = 0; i < kRecords; ++i) {
            CStringArray record;
            record.AddSplit(lines[i % 5] + "," + std::to_string(i), ',');
            pool.SetSize(i + 1, 1024);
            pool[i] = std::move(record);
        }
        for (INT_PTR i = 0; i < 7; ++i)
            pool.RemoveAt(i * 100);
        ASSERT_EQ(pool.GetSize(), kRecords - 7);
        INT_PTR removedBefore = 0;
        for (INT_PTR n = 0; n < kRecords; ++n) {
            if (removedBefore < 7 && n == removedBefore * 101) {
                ++removedBefore;
                continue;
            }
            const CStringArray& record = pool[n - removedBefore];
            SCOPED_TRACE(n);
            const std::string line = lines[n % 5] + "," + std::to_string(n);
            ASSERT_EQ(TextsOf(record), PiecesOf(CString::FromUtf8(line).View(), u','));
        }
    }
    // The span still being cut from stays until the next one replaces it.
    EXPECT_LE(platform::PackedSpansInUse(), spansBefore + 1);
}

// A split into an empty array (kept as a line), one behind texts, and what turns a line into
// texts with their ends: a failed allocation leaves each array as it was, and a later try
// succeeds.
TEST(CStringArraySplit, AFailedSplitChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(CStringArray&)> before;
        std::function<void(CStringArray&)> step;
        Texts after;
    };
    const std::vector<Case> cases = {
        {"IntoAnEmptyArray",
         [](CStringArray&) {},
         [](CStringArray& a) { a.AddSplit("a,陈晨曦,c", ','); },
         {u"a", u"陈晨曦", u"c"}},
        {"ALineWithTheLongHead",
         [](CStringArray&) {},
         [](CStringArray& a) { a.AddSplit(std::string(200, 'l') + ",c", ','); },
         {std::u16string(200, u'l'), u"c"}},
        {"ALineFromTheHeap",
         [](CStringArray&) {},
         [](CStringArray& a) { a.AddSplit(std::string(70'000, 'h') + ",c", ','); },
         {std::u16string(70'000, u'h'), u"c"}},
        {"AddBehindALineWithTheLongHead",
         [](CStringArray& a) { a.AddSplit(std::string(200, 'l') + ",c", ','); },
         [](CStringArray& a) { a.Add(u"more"); },
         {std::u16string(200, u'l'), u"c", u"more"}},
        // A first room of 16 bytes, which the split outgrows.
        {"BehindATextAdded",
         [](CStringArray& a) { a.Add(u"kept"); },
         [](CStringArray& a) { a.AddSplit("a,陈晨曦,c", ','); },
         {u"kept", u"a", u"陈晨曦", u"c"}},
        {"AddBehindALine",
         [](CStringArray& a) { a.AddSplit("kept,陈", ','); },
         [](CStringArray& a) { a.Add(u"more"); },
         {u"kept", u"陈", u"more"}},
        {"SplitBehindALine",
         [](CStringArray& a) { a.AddSplit("kept,陈", ','); },
         [](CStringArray& a) { a.AddSplit("x,", ','); },
         {u"kept", u"陈", u"x", u""}},
        {"ReserveOnALine",
         [](CStringArray& a) { a.AddSplit("kept,陈", ','); },
         [](CStringArray& a) { a.Reserve(2, 10); },
         {u"kept", u"陈"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultsOff off;
        CStringArray array;
        c.before(array);
        const Texts before = TextsOf(array);
        const std::size_t bytesBefore = array.StoredBytes();
        platform::faults::FailAllocationAt(1);
        EXPECT_THROW(c.step(array), CMemoryException);
        platform::faults::FailAllocationAt(0);
        EXPECT_EQ(TextsOf(array), before);
        EXPECT_EQ(array.StoredBytes(), bytesBefore);
        c.step(array);
        EXPECT_EQ(TextsOf(array), c.after);
        EXPECT_EQ(array.StoredBytes(), StoredBytesOf(c.after));
    }
}

TEST(CStringArrayRoom, ReservedRoomTakesTheTextsWithoutAllocating) {
    struct Case {
        const char* name;
        Texts texts;
        INT_PTR missing;   // bytes fewer than the texts take, in the reservation
        long allocations;  // after the reservation
    };
    const std::vector<Case> cases = {
        {"Ascii", {u"21", u"Hannah Kowalski", u"", u"555-0177"}, 0, 0},
        {"Cjk", {u"21", u"陈晨曦", u"羽毛球俱乐部"}, 0, 0},
        {"Supplementary", {u"\U00020000", u"Zoë"}, 0, 0},
        // A reservation one byte short is outgrown once, by the last text.
        {"OneByteShort", {u"21", u"陈晨曦", u"Emma"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultsOff off;
        INT_PTR bytes = 0;
        for (const std::u16string& text : c.texts)
            bytes += static_cast<INT_PTR>(platform::EncodeUtf8(text).size());
        CStringArray array;
        array.Add(u"first");
        array.Reserve(static_cast<INT_PTR>(c.texts.size()), bytes - c.missing);
        AllocationCount count;
        for (const std::u16string& text : c.texts)
            array.Add(text);
        EXPECT_EQ(count.Counted(), c.allocations);
        Texts expected = {u"first"};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(TextsOf(array), expected);
    }
}

TEST(CStringArrayRoom, ReserveRefusesNegativeRoomAndChangesNothing) {
    CStringArray array;
    array.Add(u"kept");
    EXPECT_THROW(array.Reserve(-1, 0), CInvalidArgException);
    EXPECT_THROW(array.Reserve(0, -1), CInvalidArgException);
    EXPECT_EQ(TextsOf(array), Texts{u"kept"});
    EXPECT_EQ(array.StoredBytes(), StoredBytesOf({u"kept"}));
}

TEST(CStringArrayRoom, GrowthWithoutReservationIsAmortised) {
    testsupport::FaultsOff off;
    CStringArray array;
    AllocationCount count;
    for (int i = 0; i < 20'000; ++i)
        array.Add(i % 1000 == 999 ? u"ten units" : u"f");
    // Growing by one place at a time would take 20,000 blocks.
    EXPECT_LT(count.Counted(), 60);
    EXPECT_EQ(array.GetSize(), 20'000);
    EXPECT_EQ(array[998], u"f");
    EXPECT_EQ(array[999], u"ten units");
    EXPECT_EQ(array[19'999], u"ten units");
}

// Every allocation that an Add or a Reserve makes is failed in turn: each failure must
// leave the array exactly as it was, and a later try must succeed.
TEST(CStringArrayMemory, AFailedGrowthChangesNothing) {
    struct Case {
        const char* name;
        std::u16string added;
    };
    const std::vector<Case> cases = {{"Narrow", u"more"}, {"TurnsWide", u"陈"}, {"Long", kLong}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultsOff off;
        CStringArray array;
        array.Add(u"a");
        array.Add(u"bc");
        array.Add(u"def");  // the first room of four is full after one more
        array.Add(u"g");
        const Texts before = TextsOf(array);
        const std::size_t bytesBefore = array.StoredBytes();

        platform::faults::FailAllocationAt(1);
        EXPECT_THROW(array.Add(c.added), CMemoryException);
        EXPECT_EQ(TextsOf(array), before);
        EXPECT_EQ(array.StoredBytes(), bytesBefore);
        platform::faults::FailAllocationAt(1);
        EXPECT_THROW(array.Reserve(100, 100), CMemoryException);
        EXPECT_EQ(TextsOf(array), before);
        EXPECT_EQ(array.StoredBytes(), bytesBefore);
        platform::faults::FailAllocationAt(0);

        EXPECT_EQ(array.Add(c.added), 4);
        Texts after = before;
        after.push_back(c.added);
        EXPECT_EQ(TextsOf(array), after);
    }
}

TEST(CStringArrayMemory, AnArrayTooLargeForItsOffsetsIsOutOfMemory) {
    CStringArray array;
    array.Add(u"kept");
    EXPECT_THROW(array.Reserve(std::numeric_limits<INT_PTR>::max() / 2, 0), CMemoryException);
    EXPECT_THROW(array.Reserve(0, std::numeric_limits<INT_PTR>::max() / 2), CMemoryException);
    EXPECT_EQ(TextsOf(array), Texts{u"kept"});
}

TEST(CStringArrayMove, TakesTheTextsAndLeavesAnEmptyArray) {
    CStringArray first;
    first.Add(u"Hannah Kowalski");
    first.Add(u"陈晨曦");
    CStringArray second(std::move(first));
    EXPECT_EQ(first.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(TextsOf(second), (Texts{u"Hannah Kowalski", u"陈晨曦"}));

    CStringArray third;
    third.Add(u"replaced, and its block freed");
    third = std::move(second);
    EXPECT_EQ(second.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(TextsOf(third), (Texts{u"Hannah Kowalski", u"陈晨曦"}));

    // A moved-from array is usable again.
    first.Add(u"again");
    EXPECT_EQ(TextsOf(first), Texts{u"again"});
}

}  // namespace
