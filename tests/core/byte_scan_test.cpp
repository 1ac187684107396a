#include "platform/core/byte_scan.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace bytes = platform::bytes;

// Every range of up to 70 bytes at every alignment, with the bytes around it such that a
// scan reading outside its range, or a wrong last partial 16, gives another answer than the
// plain loop.
constexpr std::size_t kMaxLength = 70;
constexpr std::size_t kPad = 32;

struct Range {
    std::string buffer;
    const char* begin;
    const char* end;
};

Range MakeRange(std::size_t offset, std::size_t length, char fill, char around) {
    Range r{std::string(kPad + offset + length + kPad, around), nullptr, nullptr};
    r.begin = r.buffer.data() + kPad + offset;
    r.end = r.begin + length;
    std::fill(r.buffer.begin() + static_cast<std::ptrdiff_t>(kPad + offset),
              r.buffer.begin() + static_cast<std::ptrdiff_t>(kPad + offset + length), fill);
    return r;
}

TEST(ByteScan, FindsTheFirstMatchOnlyInsideItsRange) {
    struct Case {
        const char* name;
        char fill;    // the bytes that do not match
        char match;   // the byte that does
        char around;  // what lies outside the range: it would match
        const char* (*find)(const char*, const char*);
    };
    const auto control = [](const char* p, const char* e) { return bytes::FindAtMost(p, e, 0x1A); };
    const auto nonAscii = [](const char* p, const char* e) { return bytes::FindNonAscii(p, e); };
    const auto nulOrEnd = [](const char* p, const char* e) {
        return bytes::FindEither(p, e, '\0', 0x1A);
    };
    const auto endOrNul = [](const char* p, const char* e) {
        return bytes::FindEither(p, e, 0x1A, '\0');
    };
    const auto lineFeed = [](const char* p, const char* e) { return bytes::FindByte(p, e, '\n'); };
    const auto topByte = [](const char* p, const char* e) {
        return bytes::FindByte(p, e, static_cast<char>(0xFF));
    };
    const Case cases[] = {
        {"ControlsAmongText", 'a', '\n', '\0', control},
        {"EndMarkIsAControl", '~', 0x1A, 0x01, control},
        {"ByteAboveTheLimitIsNot", 0x1B, 0x1A, 0x00, control},
        {"HighBytesAreNotControls", static_cast<char>(0xE4), '\0', '\n', control},
        {"NonAsciiAmongAscii", 'x', static_cast<char>(0x80), static_cast<char>(0xFF), nonAscii},
        {"AsciiTopIsAscii", 0x7F, static_cast<char>(0xC3), static_cast<char>(0xBF), nonAscii},
        {"FirstOfTwoBytes", '\n', '\0', 0x1A, nulOrEnd},
        {"SecondOfTwoBytes", static_cast<char>(0x9A), 0x1A, '\0', nulOrEnd},
        {"EitherOrder", static_cast<char>(0x80), '\0', 0x1A, endOrNul},
        {"LineFeedAmongControls", '\r', '\n', '\n', lineFeed},
        {"ByteAboveTheSignedRange", static_cast<char>(0xFE), static_cast<char>(0xFF),
         static_cast<char>(0xFF), topByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::size_t length = 0; length <= kMaxLength; ++length) {
                Range r = MakeRange(offset, length, c.fill, c.around);
                ASSERT_EQ(c.find(r.begin, r.end), r.end) << offset << " " << length;
                // A match at each place, and a second one behind it that must not win.
                for (std::size_t at = 0; at < length; ++at) {
                    Range m = MakeRange(offset, length, c.fill, c.around);
                    const_cast<char&>(m.begin[at]) = c.match;
                    if (at + 5 < length)
                        const_cast<char&>(m.begin[at + 5]) = c.match;
                    ASSERT_EQ(c.find(m.begin, m.end), m.begin + at)
                        << offset << " " << length << " " << at;
                    // Searching from just behind the match finds the second one or the end.
                    const char* second = at + 5 < length ? m.begin + at + 5 : m.end;
                    ASSERT_EQ(c.find(m.begin + at + 1, m.end), second)
                        << offset << " " << length << " " << at;
                }
            }
        }
    }
}

TEST(ByteScan, CountsEveryMatchOnlyInsideItsRange) {
    // A pattern of commas that no stride of 16 repeats, and commas all around the range.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; length <= kMaxLength; ++length) {
            Range r = MakeRange(offset, length, 'x', ',');
            std::size_t expected = 0;
            for (std::size_t i = 0; i < length; ++i) {
                if (i % 3 == 0 || i % 7 == 1) {
                    const_cast<char&>(r.begin[i]) = ',';
                    ++expected;
                }
            }
            ASSERT_EQ(bytes::CountByte(r.begin, r.end, ','), expected) << offset << " " << length;
            ASSERT_EQ(bytes::CountByte(r.begin, r.end, 'x'), length - expected);
        }
    }
}

TEST(ByteScan, CountsPastWhatOneLaneCanHold) {
    // 255 rounds of 16 fill a lane's count; longer runs must carry on counting.
    for (const std::size_t length : {16u * 255u, 16u * 255u + 1u, 16u * 256u + 7u, 100'000u}) {
        const std::string all(length, ',');
        EXPECT_EQ(bytes::CountByte(all.data(), all.data() + all.size(), ','), length);
    }
}

}  // namespace
