/*
 * Checks the random generator, the number scan and the number formatting in crt. Reference
 * computes the sequence that a seed must give, and Draw collects what crt::rand returns on the
 * calling thread, so comparing the two shows both the formula and whose state was used. Scanning
 * and formatting are checked against tables of texts and values, and the last test feeds the
 * output of one into the other.
 */
#include "platform/core/crt.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The generator worked out in 64 bits, independently of the 32-bit wrap-around it uses.
std::vector<int> Reference(std::uint64_t seed, int count) {
    std::vector<int> values;
    std::uint64_t state = seed;
    for (int i = 0; i < count; ++i) {
        // The state is below 2^32 and the multiplier below 2^18, so the product fits easily in 64
        // bits and only the explicit remainder cuts it down.
        state = (state * 214013u + 2531011u) % 4294967296u;
        // Drops the low 16 bits and keeps the next 15, which gives 0 to 32767. Seed 1 leads to
        // state 2745024, and 2745024 / 65536 is 41, the first known value.
        values.push_back(static_cast<int>((state / 65536u) % 32768u));
    }
    return values;
}

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(crt::rand());
    return values;
}

// Checks the helper itself, since the other generator tests are only as good as Reference.
TEST(Rand, ReferenceStartsWithTheKnownValues) {
    EXPECT_EQ(Reference(1, 5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(Rand, FollowsTheGeneratorForEachSeed) {
    struct Case {
        const char* name;
        unsigned int seed;
    };
    // Includes both ends of the 32-bit range and a seed with only the top bit set, where signed or
    // wider arithmetic could give other numbers.
    const std::vector<Case> cases = {
        {"One", 1u},
        {"Zero", 0u},
        {"Seed12345", 12345u},
        {"Largest", 0xFFFFFFFFu},
        {"HighBit", 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crt::srand(c.seed);
        EXPECT_EQ(Draw(2000), Reference(c.seed, 2000));
        // Seeding again starts the same sequence over.
        crt::srand(c.seed);
        EXPECT_EQ(Draw(3), Reference(c.seed, 3));
    }
}

TEST(Rand, ANewThreadStartsFromStateOne) {
    crt::srand(777);  // this thread's state must not leak into the new one
    crt::rand();
    std::vector<int> first;
    // The join ends the thread before first is read, so the two threads do not touch the vector at
    // the same time.
    std::thread([&] { first = Draw(10); }).join();
    EXPECT_EQ(first, Reference(1, 10));
}

TEST(Rand, EachThreadHasItsOwnState) {
    crt::srand(12345);
    const std::vector<int> before = Draw(3);
    std::vector<int> other;
    // Runs between this thread's two draws. If the state were shared, the second draw would go on
    // from seed 999 instead of giving numbers four to six of seed 12345.
    std::thread([&] {
        crt::srand(999);
        other = Draw(50);
    }).join();
    const std::vector<int> after = Draw(3);

    const std::vector<int> expected = Reference(12345, 6);
    EXPECT_EQ(before, std::vector<int>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(after, std::vector<int>(expected.begin() + 3, expected.end()));
    EXPECT_EQ(other, Reference(999, 50));
}

TEST(ScanUnsigned, ConvertsLikePercentU) {
    struct Case {
        const char* name;
        std::u16string text;
        bool ok;
        std::uint32_t value;
    };
    // Values wrap at 32 bits: -3 gives 4294967293 and 4294967297 gives 1. Only the first 63 units
    // of the text count, so 62 spaces and "12" give 1, and a digit behind 63 spaces is not seen at
    // all. Digits and spaces outside ASCII are not accepted.
    const std::vector<Case> cases = {
        {"Plain", u"10", true, 10},
        {"Zero", u"0", true, 0},
        {"LeadingSpace", u" 7", true, 7},
        {"Plus", u"+7", true, 7},
        {"TrailingWords", u"7 apples", true, 7},
        {"Decimal", u"7.5", true, 7},
        {"MinusThree", u"-3", true, 4294967293u},
        {"MinusOne", u"-1", true, 4294967295u},
        {"MinusZero", u"-0", true, 0},
        {"Largest", u"4294967295", true, 4294967295u},
        {"WrapsToZero", u"4294967296", true, 0},
        {"WrapsToOne", u"4294967297", true, 1},
        {"ManyDigits", u"99999999999", true, static_cast<std::uint32_t>(99999999999ull)},
        {"LeadingZeros", u"00000000000000000000012", true, 12},
        {"AllWhiteSpaceKinds", u"\t\n\v\f\r 5", true, 5},
        {"TabLf", u"\t\n 5", true, 5},
        {"DigitsThenSpace", u"1 2", true, 1},
        {"SixtyTwoSpacesThenDigit", std::u16string(62, u' ') + u"7", true, 7},
        {"SixtyOneSpacesThenTwoDigits", std::u16string(61, u' ') + u"12", true, 12},
        {"DigitCutAtSixtyThree", std::u16string(62, u' ') + u"12", true, 1},
        {"SixtyThreeSpacesThenDigit", std::u16string(63, u' ') + u"7", false, 0},
        {"Empty", u"", false, 0},
        {"OnlySpaces", u"   ", false, 0},
        {"Letter", u"x7", false, 0},
        {"OnlyPlus", u"+", false, 0},
        {"OnlyMinus", u"-", false, 0},
        {"TwoSigns", u"+-3", false, 0},
        {"SpaceAfterSign", u"- 3", false, 0},
        {"FullWidthDigit", u"\uFF17", false, 0},
        {"ArabicIndicDigit", u"\u0663", false, 0},
        {"NoBreakSpace", u"\u00A05", false, 0},
        {"DigitThenFullWidth", u"7\uFF17", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed scan must leave the output alone. This value is not among the expected results,
        // so even a 0 written on failure would show.
        constexpr std::uint32_t kUntouched = 0xDEADBEEF;
        std::uint32_t value = kUntouched;
        EXPECT_EQ(crt::ScanUnsigned(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : kUntouched);
    }
}

TEST(FormatUnsigned, PrintsEveryDigit) {
    struct Case {
        std::uint64_t value;
        std::u16string text;
    };
    // The last two values need more than 32 bits; the largest has 20 digits.
    const std::vector<Case> cases = {
        {0, u"0"},
        {1, u"1"},
        {10, u"10"},
        {4294967295u, u"4294967295"},
        {4294967296u, u"4294967296"},
        {18446744073709551615u, u"18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crt::FormatUnsigned(c.value), c.text) << c.value;
}

// What FormatUnsigned prints, ScanUnsigned reads back.
TEST(FormatUnsigned, ScansBack) {
    // Stays within 32 bits because the scan returns no more: 4294967296 would be read back as 0.
    for (std::uint32_t value : {0u, 7u, 65535u, 123456789u, 4294967295u}) {
        std::uint32_t read = 0;
        EXPECT_TRUE(crt::ScanUnsigned(crt::FormatUnsigned(value), read));
        EXPECT_EQ(read, value);
    }
}

}  // namespace
