/*
 * Checks how a CArray of records keeps its size, its room and its elements through growth,
 * removal, joining and failed allocations. The small builders derive each text from a record's
 * number, so a test can work out again what any place must hold. Records mostly go in through
 * Append, which asks for room in whole steps. Where an operation is refused or fails, a Snapshot
 * taken beforehand is compared with the pool afterwards, including the address of the room. Tests
 * that count or fail allocations arm the fault only after their input has been built, because
 * building it allocates too.
 */
#include "platform/core/carray.h"
#include "platform/core/cstringarray.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/testing/faults.h"
#include "test_support.h"

namespace {

using Pool = CArray<CStringArray, const CStringArray&>;
// Rooms come out as multiples of this step. The tables below write rooms such as 2048, 3072 and
// 9216 as plain numbers, so a change here has to be carried into them.
constexpr INT_PTR kStep = 1024;

// Decimal digits are ASCII, so widening each char to one UTF-16 unit is a full conversion.
std::u16string Number(INT_PTR n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string IdOf(INT_PTR n) {
    return u"R" + Number(n);
}
// The fixed part has 24 units, so even record 0 gives 25. That is past the 11 units a CString
// keeps inline, which puts this field in a heap block.
std::u16string LongFieldOf(INT_PTR n) {
    return u"a long field for record " + Number(n);
}

// A roster record: a short field kept inline and a long one in a heap block.
CStringArray MakeRecord(INT_PTR n) {
    // Field 0 is the id and field 1 the long text. Snapshot and the tests read them by these
    // positions.
    CStringArray record;
    record.Add(CString(IdOf(n)));
    record.Add(CString(LongFieldOf(n)));
    return record;
}

// The loader's way of adding a record.
void Append(Pool& pool, CStringArray record) {
    // The size goes up first, which puts an empty record in the last place; the move assignment
    // then fills it. The step is passed on every call, so even a fresh pool gets it with its first
    // record.
    pool.SetSize(pool.GetSize() + 1, kStep);
    pool[pool.GetSize() - 1] = std::move(record);
}

// With a count of 0 nothing is appended, so the pool comes back with neither a room nor a step.
Pool MakePool(INT_PTR count) {
    Pool pool;
    for (INT_PTR i = 0; i < count; ++i)
        Append(pool, MakeRecord(i));
    return pool;
}

// Integer division drops the remainder: 1024 gives 2047 / 1024 = 1, so 1024, while 1025 gives 2048
// / 1024 = 2, so 2048. Zero stays zero.
INT_PTR RoundUpToStep(INT_PTR n) {
    return (n + kStep - 1) / kStep * kStep;
}

// Everything a failed or refused operation must leave as it was.
struct Snapshot {
    // Every record in the pool needs at least two fields, since both are read here. The texts are
    // copied into strings of their own, so a later change to the pool cannot alter what was noted.
    explicit Snapshot(const Pool& pool)
        : size(pool.GetSize()), room(pool.GetRoom()), data(pool.GetData()) {
        for (INT_PTR i = 0; i < size; ++i) {
            ids.emplace_back(pool[i][0].View());
            longTexts.emplace_back(pool[i][1].View());
        }
    }
    // The size is asserted, not just expected: on a mismatch the function returns before the loop
    // could index a shorter pool by the old count. That return leaves only this function, and the
    // calling test goes on.
    void ExpectSame(const Pool& pool) const {
        ASSERT_EQ(pool.GetSize(), size);
        EXPECT_EQ(pool.GetRoom(), room);
        EXPECT_EQ(pool.GetData(), data);
        for (INT_PTR i = 0; i < size; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(pool[i][0], ids[at]) << i;
            EXPECT_EQ(pool[i][1], longTexts[at]) << i;
        }
    }
    INT_PTR size;
    INT_PTR room;
    // Used only as an address. If it is unchanged, the elements were not moved to another room.
    const CStringArray* data;
    std::vector<std::u16string> ids;
    std::vector<std::u16string> longTexts;
};

TEST(CArrayRoom, GrowsByTheStepAndKeepsEveryRecord) {
    Pool pool;
    // Runs to 3077 records, so the room is allocated four times, at records 1, 1025, 2049 and
    // 3073, and ends at 4096. The texts are read back only after all those moves.
    for (INT_PTR n = 1; n <= 3 * kStep + 5; ++n) {
        Append(pool, MakeRecord(n - 1));
        ASSERT_EQ(pool.GetSize(), n);
        ASSERT_EQ(pool.GetRoom(), RoundUpToStep(n)) << "after " << n << " records";
    }
    for (INT_PTR i = 0; i < pool.GetSize(); ++i) {
        ASSERT_EQ(pool[i].GetSize(), 2);
        ASSERT_EQ(pool[i][0], IdOf(i));
        ASSERT_EQ(pool[i][1], LongFieldOf(i));
    }
}

TEST(CArrayRoom, MilestonesOfTheLoaderPath) {
    struct Case {
        const char* name;
        INT_PTR records;
        INT_PTR room;
    };
    // The rooms are literals and not results of RoundUpToStep, so an error in that helper cannot
    // hide a wrong room here.
    const std::vector<Case> cases = {
        {"First", 1, 1024},     {"Full", 1024, 1024},       {"OnePastFull", 1025, 2048},
        {"Second", 2048, 2048}, {"ThirdBlock", 2049, 3072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pool pool = MakePool(c.records);
        EXPECT_EQ(pool.GetSize(), c.records);
        EXPECT_EQ(pool.GetRoom(), c.room);
    }
}

TEST(CArrayRoom, RemovingNeverShrinksTheRoom) {
    Pool pool = MakePool(kStep + 1);
    ASSERT_EQ(pool.GetRoom(), 2 * kStep);
    // Takes 1024 records off the front, one at a time. The one left is the last that was added,
    // number 1024, which is why its id is IdOf(kStep).
    while (pool.GetSize() > 1) {
        pool.RemoveAt(0);
        ASSERT_EQ(pool.GetRoom(), 2 * kStep);
    }
    EXPECT_EQ(pool[0][0], IdOf(kStep));
    // Removing the last element leaves an empty array that still has its room, unlike SetSize(0),
    // which gives the room back.
    pool.RemoveAt(0);
    EXPECT_EQ(pool.GetSize(), 0);
    EXPECT_EQ(pool.GetRoom(), 2 * kStep);
}

TEST(CArrayRoom, SetSizeZeroReleasesEverything) {
    Pool pool = MakePool(1500);
    // Taken from the long field on purpose: a short text is held inline, and its copy would share
    // nothing with the record.
    const CString outside = pool[7][1];
    pool.SetSize(0, kStep);
    EXPECT_EQ(pool.GetSize(), 0);
    EXPECT_EQ(pool.GetRoom(), 0);
    EXPECT_EQ(pool.GetData(), nullptr);
    EXPECT_TRUE(pool.IsEmpty());
    // The outside copy held its own reference and outlives the record.
    EXPECT_EQ(outside, LongFieldOf(7));

    // After the release the array starts over like a new one, with a first room of one step.
    Append(pool, MakeRecord(42));
    EXPECT_EQ(pool.GetRoom(), kStep);
    EXPECT_EQ(pool[0][0], IdOf(42));
}

TEST(CArrayRoom, SetSizeShrinksFromTheEnd) {
    Pool pool = MakePool(10);
    pool.SetSize(4);
    ASSERT_EQ(pool.GetSize(), 4);
    EXPECT_EQ(pool.GetRoom(), kStep);
    for (INT_PTR i = 0; i < 4; ++i)
        EXPECT_EQ(pool[i][1], LongFieldOf(i));
    // Growing inside the room that is already there must give fresh empty records in places 4 and
    // 5, not the old records 4 and 5 that the shrink cut off.
    pool.SetSize(6);
    EXPECT_TRUE(pool[4].IsEmpty());
    EXPECT_TRUE(pool[5].IsEmpty());
}

TEST(CArrayRoom, ReserveMakesExactRoomOnlyWhenLarger) {
    coretest::FaultsOff off;
    CArray<CString> fields;
    fields.Reserve(10);
    EXPECT_EQ(fields.GetRoom(), 10);
    EXPECT_EQ(fields.GetSize(), 0);
    // Ten places were reserved and ten fields follow, so the address must be the same after the
    // last Add. One more field would have to move the room.
    const CString* data = fields.GetData();
    for (int i = 0; i < 10; ++i)
        fields.Add(CString(u"field"));
    EXPECT_EQ(fields.GetRoom(), 10);
    EXPECT_EQ(fields.GetData(), data) << "the reserved room was enough";
    fields.Reserve(4);
    EXPECT_EQ(fields.GetRoom(), 10);

    // The next allocation fails. The old room may be given up only once the new one exists, so
    // room, address and size must all read as before.
    platform::faults::FailAllocationAt(1);
    EXPECT_THROW(fields.Reserve(100), CMemoryException);
    EXPECT_EQ(fields.GetRoom(), 10);
    EXPECT_EQ(fields.GetData(), data);
    EXPECT_EQ(fields.GetSize(), 10);
}

TEST(CArrayRoom, SetSizeRefusesANegativeSize) {
    Pool pool = MakePool(3);
    const Snapshot before(pool);
    EXPECT_THROW(pool.SetSize(-1), CInvalidArgException);
    EXPECT_THROW(pool.SetSize(-1, 16), CInvalidArgException);
    before.ExpectSame(pool);
}

TEST(CArrayRoom, WithoutAStepGrowthIsAmortised) {
    CArray<CString> fields;
    fields.Add(CString(u"first"));
    EXPECT_EQ(fields.GetRoom(), 4) << "the smallest step";
    // No single step exceeds 1024, so going from 4 places to 20000 takes at least 20 regrowths.
    // The limit of 100 leaves space for the smaller steps.
    int regrowths = 0;
    INT_PTR room = fields.GetRoom();
    for (int i = 1; i < 20000; ++i) {
        fields.Add(CString(u"f"));
        if (fields.GetRoom() != room) {
            const INT_PTR step = fields.GetRoom() - room;
            EXPECT_GE(step, 4) << "at size " << fields.GetSize();
            EXPECT_LE(step, 1024) << "at size " << fields.GetSize();
            room = fields.GetRoom();
            ++regrowths;
        }
        ASSERT_GE(fields.GetRoom(), fields.GetSize());
    }
    // Growing by one place at a time would take 20000 moves of the block.
    EXPECT_LT(regrowths, 100);
}

TEST(CArrayRemoveAt, ClosesTheGap) {
    struct Case {
        const char* name;
        INT_PTR index;
        INT_PTR count;
        std::vector<std::u16string> left;
    };
    // The last case asks for no elements at index 3 of a three-element array and is accepted: an
    // empty run may start one past the end, though not before the beginning, as the refusal test
    // shows with index -1.
    const std::vector<Case> cases = {
        {"First", 0, 1, {u"R1", u"R2"}},
        {"Middle", 1, 1, {u"R0", u"R2"}},
        {"Last", 2, 1, {u"R0", u"R1"}},
        {"FirstTwo", 0, 2, {u"R2"}},
        {"LastTwo", 1, 2, {u"R0"}},
        {"All", 0, 3, {}},
        {"NoneAtEnd", 3, 0, {u"R0", u"R1", u"R2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FaultsOff off;
        Pool pool = MakePool(3);
        // Counts allocations without failing any: the records that stay are moved, not
        // rebuilt, so none may happen.
        platform::faults::FailAllocationAt(std::numeric_limits<long>::max());
        pool.RemoveAt(c.index, c.count);
        EXPECT_EQ(platform::faults::AllocationsCounted(), 0);
        platform::faults::FailAllocationAt(0);

        ASSERT_EQ(pool.GetSize(), static_cast<INT_PTR>(c.left.size()));
        EXPECT_EQ(pool.GetRoom(), kStep);
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            const auto at = static_cast<INT_PTR>(i);
            EXPECT_EQ(pool[at][0], c.left[i]);
            // Dropping the R from the id leaves the number, so R2 must come with "a long field for
            // record 2". This shows that both fields of a record moved together.
            EXPECT_EQ(pool[at][1], u"a long field for record " + c.left[i].substr(1));
        }
    }
}

TEST(CArrayRemoveAt, RefusesOutsideTheArrayAndChangesNothing) {
    struct Case {
        const char* name;
        INT_PTR index;
        INT_PTR count;
    };
    // RunPastEnd starts inside the array, but 2 + 2 goes past 3. In Huge the sum of index and
    // count does not fit in INT_PTR, so the range has to be checked without forming that sum.
    const std::vector<Case> cases = {
        {"MinusOne", -1, 1},     {"AtSize", 3, 1},
        {"PastSize", 4, 1},      {"RunPastEnd", 2, 2},
        {"TooMany", 0, 4},       {"NegativeCount", 1, -1},
        {"MinusOneNone", -1, 0}, {"Huge", std::numeric_limits<INT_PTR>::max(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool = MakePool(3);
        const Snapshot before(pool);
        EXPECT_THROW(pool.RemoveAt(c.index, c.count), CInvalidArgException);
        before.ExpectSame(pool);
    }
}

TEST(CArrayAccess, RefusesIndexesOutsideTheArray) {
    for (INT_PTR size : {0, 1, 3}) {
        SCOPED_TRACE(size);
        Pool pool = MakePool(size);
        const Pool& constPool = pool;
        // For size 0 the list is -1, 0, 1 and the smallest INT_PTR, so an empty array refuses
        // index 0 too. The braces on -1 give it the type of the other entries, which a braced list
        // in a range-for needs.
        for (INT_PTR bad : {INT_PTR{-1}, size, size + 1, std::numeric_limits<INT_PTR>::min()}) {
            EXPECT_THROW(pool[bad], CInvalidArgException) << bad;
            EXPECT_THROW(constPool[bad], CInvalidArgException) << bad;
            EXPECT_THROW(pool.ElementAt(bad), CInvalidArgException) << bad;
            EXPECT_THROW(constPool.GetAt(bad), CInvalidArgException) << bad;
        }
        for (INT_PTR i = 0; i < size; ++i) {
            EXPECT_EQ(pool[i][0], IdOf(i));
            // Comparing addresses shows that both forms refer to the element in the array and not
            // to a copy. For an empty array the loop is skipped and the upper bound below is -1.
            EXPECT_EQ(&constPool.GetAt(i), &pool.ElementAt(i));
        }
        EXPECT_EQ(pool.GetUpperBound(), size - 1);
    }
}

TEST(CArrayRelocation, GrowingAndRemovingNeverCopiesARecordsTexts) {
    // 2348 records need rooms of 1024, 2048 and 3072 places, hence three allocations. After 1500
    // removals from the front, record 2000 is at place 500. The removal at the end takes record
    // 2347, so 2346 is the last one left.
    constexpr INT_PTR kRecords = 2 * kStep + 300;
    constexpr INT_PTR kTracked = 2000;
    constexpr INT_PTR kRemoved = 1500;
    // Built before the counting starts, because the records' own blocks would be counted with the
    // rooms.
    std::vector<CStringArray> records;
    records.reserve(static_cast<std::size_t>(kRecords));
    for (INT_PTR i = 0; i < kRecords; ++i)
        records.push_back(MakeRecord(i));

    coretest::FaultsOff off;
    Pool pool;
    // Counts allocations without failing any: only the three rooms may be allocated.
    platform::faults::FailAllocationAt(std::numeric_limits<long>::max());
    for (CStringArray& record : records)
        Append(pool, std::move(record));
    EXPECT_EQ(platform::faults::AllocationsCounted(), 3);
    EXPECT_EQ(pool.GetRoom(), 3 * kStep);

    for (INT_PTR i = 0; i < kRemoved; ++i)
        pool.RemoveAt(0);
    pool.RemoveAt(pool.GetSize() - 1);
    EXPECT_EQ(platform::faults::AllocationsCounted(), 3);
    platform::faults::FailAllocationAt(0);

    EXPECT_EQ(pool[kTracked - kRemoved][1], LongFieldOf(kTracked));
    EXPECT_EQ(pool[0][0], IdOf(kRemoved));
    EXPECT_EQ(pool[pool.GetUpperBound()][0], IdOf(kRecords - 2));
}

// Numbering starts at first, so pools made with (0, 1000) and (1000, 30) join into one where place
// i holds record i.
Pool MakePoolFrom(INT_PTR first, INT_PTR count) {
    Pool pool;
    for (INT_PTR i = first; i < first + count; ++i)
        Append(pool, MakeRecord(i));
    return pool;
}

// The parts of a roster read in parts join in order, in rooms of whole steps, whatever
// their sizes.
TEST(CArrayAppend, MovesEveryElementBehindInOrder) {
    struct Case {
        INT_PTR front;
        INT_PTR back;
        INT_PTR room;  // whole steps of the front's; an array without a step grows exactly
    };
    // 30 + 8192 is 8222 records, which take 9 steps or 9216 places; 20004 records take 20 steps or
    // 20480. With {0, 5, 5} the front is a fresh pool without a step, so its room is exactly 5
    // although the back had 1024.
    const std::vector<Case> cases = {{0, 0, 0},          {0, 5, 5},       {5, 0, 1024},
                                     {1000, 30, 2048},   {1024, 1, 2048}, {30, 8192, 9216},
                                     {3, 20'001, 20'480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.front) + " + " + std::to_string(c.back));
        Pool pool = MakePoolFrom(0, c.front);
        Pool other = MakePoolFrom(c.front, c.back);
        pool.Append(std::move(other));
        ASSERT_EQ(pool.GetSize(), c.front + c.back);
        for (INT_PTR i = 0; i < pool.GetSize(); ++i) {
            ASSERT_EQ(pool[i][0], CString(IdOf(i))) << i;
            ASSERT_EQ(pool[i][1], CString(LongFieldOf(i))) << i;
        }
        EXPECT_EQ(pool.GetRoom(), c.room);
        // The source ends empty and without a room, the same state that SetSize(0) leaves.
        EXPECT_EQ(other.GetSize(), 0);
        EXPECT_EQ(other.GetRoom(), 0);
    }
    Pool pool = MakePool(3);
    const Snapshot before(pool);
    // Appending an array to itself must neither double nor empty it; the unchanged address shows
    // that no new room was made.
    pool.Append(std::move(pool));
    before.ExpectSame(pool);
}

TEST(CArrayAppend, FailedGrowLeavesBothAsTheyWere) {
    // The front is exactly full, so ten more records need a new room, and that is the allocation
    // made to fail.
    Pool pool = MakePoolFrom(0, kStep);
    Pool other = MakePoolFrom(kStep, 10);
    const Snapshot front(pool);
    const Snapshot back(other);
    {
        coretest::FaultsOff off;
        platform::faults::FailAllocationAt(1);
        // std::move is only a cast. Append must have its room before it takes the first element,
        // or the source would come back with records missing.
        EXPECT_THROW(pool.Append(std::move(other)), CMemoryException);
    }
    front.ExpectSame(pool);
    back.ExpectSame(other);
}

TEST(CArrayMemory, FailedGrowLeavesThePoolAndTheRecordAsTheyWere) {
    struct Case {
        const char* name;
        INT_PTR records;
        bool persistent;
    };
    // The counts 0, 1024 and 2048 fill their rooms exactly, so the next Add has to allocate and
    // meets the fault.
    const std::vector<Case> cases = {
        {"Empty", 0, false},
        {"FirstRoomFull", kStep, false},
        {"SecondRoomFull", 2 * kStep, false},
        {"FirstRoomFullPersistent", kStep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FaultsOff off;
        Pool pool = MakePool(c.records);
        // MakePool(0) leaves no step behind. Setting it here lets the Empty case grow to 1024 like
        // the others, as RoundUpToStep expects further down.
        pool.SetSize(c.records, kStep);
        CStringArray record = MakeRecord(c.records);
        const Snapshot before(pool);

        platform::faults::FailAllocationAt(1, c.persistent);
        EXPECT_THROW(pool.Add(std::move(record)), CMemoryException);
        if (c.persistent) {  // memory is still out: the same again
            EXPECT_THROW(pool.Add(std::move(record)), CMemoryException);
        }
        // Reading the texts back takes memory of its own.
        platform::faults::FailAllocationAt(0);
        before.ExpectSame(pool);
        // The record was not taken: the caller still owns it whole.
        ASSERT_EQ(record.GetSize(), 2);  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(record[1], LongFieldOf(c.records));

        // With the fault off, the same record goes in and Add returns its index, which is the size
        // before the call.
        EXPECT_EQ(pool.Add(std::move(record)), c.records);
        EXPECT_EQ(pool.GetSize(), c.records + 1);
        EXPECT_EQ(pool.GetRoom(), RoundUpToStep(c.records + 1));
        EXPECT_EQ(pool[c.records][1], LongFieldOf(c.records));
        for (INT_PTR i = 0; i < c.records; ++i)
            ASSERT_EQ(pool[i][1], LongFieldOf(i)) << i;
    }
}

// Builds a record and appends it with the k-th allocation failing, for every k until the
// whole operation succeeds: each failure must leave the pool exactly as it was.
TEST(CArrayMemory, EveryFailingAllocationWhileAddingARecordIsClean) {
    coretest::FaultsOff off;
    Pool pool = MakePool(kStep);
    bool done = false;
    long k = 1;
    // The bound of 50 ends the loop even if no round ever succeeds; the check on done then reports
    // it.
    for (; !done && k <= 50; ++k) {
        SCOPED_TRACE(k);
        // Taken before the fault is armed, since copying the texts allocates as well.
        const Snapshot before(pool);
        platform::faults::FailAllocationAt(k);
        try {
            CStringArray record;
            record.Add(CString(u"a first long field of the new record"));
            record.Add(CString(u"VIP"));
            record.Add(CString(u"a third long field of the new record"));
            pool.Add(std::move(record));
            done = true;
        } catch (const CMemoryException&) {
            platform::faults::FailAllocationAt(0);
            before.ExpectSame(pool);
        }
        // Needed after the round that succeeds: its fault was armed but not reached, and would
        // otherwise hit some later allocation.
        platform::faults::FailAllocationAt(0);
    }
    ASSERT_TRUE(done);
    // k is raised once more after the round that succeeds. Success at k = 1 would leave 2, so a
    // value above 2 means that at least one round failed first.
    EXPECT_GT(k, 2) << "the record's blocks and the room are separate allocations";
    ASSERT_EQ(pool.GetSize(), kStep + 1);
    EXPECT_EQ(pool[kStep][0], u"a first long field of the new record");
    EXPECT_EQ(pool[kStep][1], u"VIP");
    EXPECT_EQ(pool[kStep][2], u"a third long field of the new record");
}

// Adding an element of the array itself must work even when the room has to move.
TEST(CArrayAdd, AddingOneOfItsOwnElements) {
    for (const char16_t* text : {u"VIP", u"a field well past the inline size"}) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(text)));
        CArray<CString> fields;
        fields.SetSize(0, 1);  // every Add moves the room
        fields.Add(CString(text));
        for (int i = 0; i < 64; ++i) {
            // The argument refers into the room that this Add replaces, so the element must be
            // read before the old room is released. The two calls try this with the first and the
            // last place, and 1 + 2 * 64 gives the 129 elements checked below.
            fields.Add(fields[0]);
            fields.Add(fields[fields.GetUpperBound()]);
        }
        ASSERT_EQ(fields.GetSize(), 129);
        for (INT_PTR i = 0; i < fields.GetSize(); ++i)
            ASSERT_EQ(fields[i], std::u16string(text)) << i;
    }
}

// With a by-value argument type, a temporary must pick one Add, not two.
template <class Array, class Value>
concept CanAddTemporary = requires(Array& array, Value value) {
    // An ambiguous call leaves the requirement unmet, so a clash between two Add overloads stops
    // the build at the static_asserts below.
    array.Add(std::move(value));
};
static_assert(CanAddTemporary<CArray<int, int>, int>);
static_assert(CanAddTemporary<CArray<UINT>, UINT>);
static_assert(CanAddTemporary<CArray<CString>, CString>);
static_assert(CanAddTemporary<CStringArray, CString>);
static_assert(CanAddTemporary<Pool, CStringArray>);

TEST(CArrayAdd, ByValueArgumentType) {
    CArray<int, int> numbers;
    // A named constant, next to the literal 5 and the computed seven + 1, so that both lvalues and
    // temporaries go through Add.
    const int seven = 7;
    EXPECT_EQ(numbers.Add(5), 0);
    EXPECT_EQ(numbers.Add(seven), 1);
    EXPECT_EQ(numbers.Add(seven + 1), 2);
    ASSERT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(numbers[1], 7);
    EXPECT_EQ(numbers[2], 8);
}

}  // namespace
