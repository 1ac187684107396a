#include "platform/core/unicode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_bytes.h"
#include "platform/core/stdiofile.h"
#include "test_support.h"

namespace {

using coretest::Bytes;
using coretest::Raw;
constexpr char16_t R = platform::kReplacement;

struct DecodeCase {
    const char* name;
    Bytes bytes;
    std::u16string units;
};

// The decoders write UTF-8; the cases give the units, so the way back (WidenUtf8) is
// checked on every case as well, and what comes out must be well-formed: the plain
// encoding of its units, byte for byte.
std::u16string Units(const std::string& utf8) {
    const std::u16string units = platform::WidenUtf8(utf8);
    EXPECT_EQ(coretest::ToUtf8(units), utf8) << "not well-formed";
    return units;
}

std::u16string DecodeUtf8(const Bytes& bytes) {
    return Units(platform::DecodeUtf8(bytes));
}

// Fed in pieces of `piece` bytes, so that a surrogate or a byte waits for the next call.
std::u16string DecodeUtf16Le(const Bytes& bytes, std::size_t piece) {
    std::string out;
    platform::Utf16LeDecoder decoder;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto room = [&](std::size_t count) {
        const std::size_t size = out.size();
        out.resize(size + platform::MaxDecodedBytes(count));
        return out.data() + size;
    };
    const auto trim = [&](const char* end) {
        out.resize(static_cast<std::size_t>(end - out.data()));
    };
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        const std::size_t count = std::min(piece, bytes.size() - i);
        trim(decoder.Decode(data + i, count, room(count)));
    }
    trim(decoder.Finish(room(0)));
    return Units(out);
}

// Each maximal subpart of an ill-formed sequence is one U+FFFD.
const std::vector<DecodeCase> kUtf8Cases = {
    {"LoneContinuation", Raw({0x80}), {R}},
    {"TwoContinuations", Raw({0x80, 0xBF}), {R, R}},
    {"OverlongTwoByte", Raw({0xC0, 0x80}), {R, R}},
    {"OverlongTwoByteC1", Raw({0xC1, 0xBF}), {R, R}},
    {"OverlongThreeByte", Raw({0xE0, 0x80, 0x80}), {R, R, R}},
    {"OverlongThreeByteTop", Raw({0xE0, 0x9F, 0xBF}), {R, R, R}},
    {"OverlongFourByte", Raw({0xF0, 0x80, 0x80, 0x80}), {R, R, R, R}},
    {"Surrogate", Raw({0xED, 0xA0, 0x80}), {R, R, R}},
    {"LowSurrogate", Raw({0xED, 0xBF, 0xBF}), {R, R, R}},
    {"BeyondLastCodePoint", Raw({0xF4, 0x90, 0x80, 0x80}), {R, R, R, R}},
    {"LeadF5", Raw({0xF5}), {R}},
    {"LeadF5WithContinuations", Raw({0xF5, 0x80, 0x80, 0x80}), {R, R, R, R}},
    {"LeadFF", Raw({0xFF}), {R}},
    {"FiveByteForm", Raw({0xF8, 0x88, 0x80, 0x80, 0x80}), {R, R, R, R, R}},
    {"CutBeforeAscii", Raw({0xE4, 0xBD, 'x'}), {R, u'x'}},
    {"CutBeforeLead", Raw({0xE4, 0xBD, 0xE4, 0xBD, 0xA0}), {R, u'\u4F60'}},
    {"TwoByteCutBeforeAscii", Raw({0xC3, 'A'}), {R, u'A'}},
    {"CutAtEnd", Raw({0xE4, 0xBD}), {R}},
    {"FourByteCutAtEnd", Raw({0xF0, 0x9F, 0x98}), {R}},
    {"LeadOnlyAtEnd", Raw({0xDF}), {R}},
    {"FourByteCutBeforeAscii", Raw({0xF0, 0x9F, 'y'}), {R, u'y'}},
    {"ValidFourByte", Raw({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
    {"ValidLowestTwoByte", Raw({0xC2, 0x80}), {0x0080}},
    {"ValidLowestThreeByte", Raw({0xE0, 0xA0, 0x80}), {0x0800}},
    {"ValidLastBeforeSurrogates", Raw({0xED, 0x9F, 0xBF}), {0xD7FF}},
    {"ValidFirstAfterSurrogates", Raw({0xEE, 0x80, 0x80}), {0xE000}},
    {"ValidFFFF", Raw({0xEF, 0xBF, 0xBF}), {0xFFFF}},
    {"ValidLowestFourByte", Raw({0xF0, 0x90, 0x80, 0x80}), {0xD800, 0xDC00}},
    {"ValidLastCodePoint", Raw({0xF4, 0x8F, 0xBF, 0xBF}), {0xDBFF, 0xDFFF}},
    {"MixedWithAscii", Raw({'a', 0x80, 'b', 0xC3, 0xA9, 'c'}), {u'a', R, u'b', 0x00E9, u'c'}},
};

const std::vector<DecodeCase> kUtf16Cases = {
    {"Ascii", Raw({'A', 0, 'B', 0}), u"AB"},
    {"Pair", Raw({0x3D, 0xD8, 0x00, 0xDE}), {0xD83D, 0xDE00}},
    {"HighThenAscii", Raw({0x3D, 0xD8, 'A', 0}), {R, u'A'}},
    {"HighAtEnd", Raw({'A', 0, 0x3D, 0xD8}), {u'A', R}},
    {"LowAlone", Raw({0x00, 0xDE, 'A', 0}), {R, u'A'}},
    {"HighHighLow", Raw({0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}), {R, 0xD83D, 0xDE00}},
    {"LowLow", Raw({0x00, 0xDE, 0x00, 0xDE}), {R, R}},
    {"OddByte", Raw({'A', 0, 'B'}), {u'A', R}},
    {"HighThenOddByte", Raw({0x3D, 0xD8, 'B'}), {R, R}},
    {"OnlyOneByte", Raw({'A'}), {R}},
};

TEST(DecodeUtf8, MalformedInputByMaximalSubparts) {
    for (const DecodeCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.units);
    }
}

// The reader checks a UTF-8 file's text as it stands in its buffer, as far as it has read.
// Read a few bytes at a time, so that a read ends inside every sequence and the text moves
// in the buffer between lines (the long first line makes it move far), the lines must come
// out as decoded whole: a sequence cut short by a line end and one cut off by the end of
// the file, behind plain lines and between them.
TEST(DecodeUtf8, MalformedInputReadInPiecesOfEverySize) {
    for (const DecodeCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = "a plain line, longer than those behind it\nok\na" + c.bytes +
                            "\nplain\nb" + c.bytes + "\nc" + c.bytes;
        const std::vector<std::u16string> lines = {u"a plain line, longer than those behind it",
                                                   u"ok",
                                                   u"a" + c.units,
                                                   u"plain",
                                                   u"b" + c.units,
                                                   u"c" + c.units};
        for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
            TextStreamPtr stream;
            ASSERT_EQ(OpenTextStreamFromBytes(&stream, bytes, piece), 0);
            CStdioFile file(std::move(stream));
            CString line;
            for (const std::u16string& expected : lines) {
                ASSERT_TRUE(file.ReadString(line));
                EXPECT_EQ(line, expected) << "pieces of " << piece;
            }
            EXPECT_FALSE(file.ReadString(line));
        }
    }
}

// Where a case's first U+FFFD comes from: the bytes of the units before it, which are
// well-formed; npos when it has none.
std::size_t FirstIllFormedByte(const DecodeCase& c) {
    const std::size_t unit = c.units.find(R);
    return unit == std::u16string::npos ? std::string::npos
                                        : coretest::ToUtf8(c.units.substr(0, unit)).size();
}

// The check in the widest blocks the processor takes, and in blocks of 16 as without AVX2.
struct Finder {
    const char* name;
    const char* (*find)(const char*, const char*, char, char) noexcept;
};
const Finder kFinders[] = {{"widest", platform::FindIllFormedOr},
                           {"by 16", platform::FindIllFormedOrBy16}};

// The check looks at 16 or 32 bytes at a time, and at the last few on their own: every case at
// every place in a longer text, behind characters of every length (so that sequences cross
// the 16-byte steps) and in front of ASCII of every length (so that the range ends anywhere
// in the last step, also right behind a sequence cut off by it).
TEST(FindIllFormedOr, FindsTheFirstTroubleWhereverItStands) {
    const std::vector<std::u16string> before = {u"a", u"b",  u"陈", u"c",  u"é", u"\U0001F600",
                                                u"d", u"z",  u"晨", u"曦", u"f", u"g",
                                                u"h", u"羽", u"毛", u"球", u"i", u"é"};
    for (const DecodeCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        const std::size_t trouble = FirstIllFormedByte(c);
        std::string front;
        for (std::size_t characters = 0; characters <= before.size(); ++characters) {
            if (characters > 0)
                front += coretest::ToUtf8(before[characters - 1]);
            for (std::size_t tail = 0; tail <= 20; ++tail) {
                const Bytes text = front + c.bytes + std::string(tail, 'x');
                const char* const end = text.data() + text.size();
                for (const Finder& finder : kFinders) {
                    const auto found = static_cast<std::size_t>(
                        finder.find(text.data(), end, '\0', '\x1A') - text.data());
                    EXPECT_EQ(found,
                              trouble == std::string::npos ? text.size() : front.size() + trouble)
                        << finder.name << ": " << characters << " characters in front, " << tail
                        << " bytes behind";
                }
                EXPECT_EQ(platform::IsWellFormedUtf8(text), trouble == std::string::npos);
                EXPECT_EQ(DecodeUtf8(text),
                          platform::WidenUtf8(front) + c.units + std::u16string(tail, u'x'));
            }
        }
    }
}

// The two stop bytes end the plain text wherever they stand, in well-formed text or not; any
// other byte below 0x80 is text.
TEST(FindIllFormedOr, StopsAtEitherStopByte) {
    const std::string text = coretest::ToUtf8(u"Ann,陈晨曦,555-0100,\t\r书法社 and Rowing Club, é");
    for (const char stop : {'\0', '\x1A'}) {
        for (std::size_t at = 0; at <= text.size(); ++at) {
            if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                continue;  // not the start of a character
            const std::string stopped = text.substr(0, at) + stop + text.substr(at);
            // Ill-formed bytes behind the stop, in its block or a later one.
            const std::string spoilt = stopped + "\x80";
            for (const Finder& finder : kFinders) {
                const char* const found =
                    finder.find(stopped.data(), stopped.data() + stopped.size(), '\0', '\x1A');
                EXPECT_EQ(found - stopped.data(), static_cast<std::ptrdiff_t>(at))
                    << finder.name << ": stop " << int{stop} << " at " << at;
                EXPECT_EQ(finder.find(spoilt.data(), spoilt.data() + spoilt.size(), '\0', '\x1A') -
                              spoilt.data(),
                          static_cast<std::ptrdiff_t>(at))
                    << finder.name << ": stop " << int{stop} << " at " << at
                    << ", ill-formed behind";
            }
        }
    }
    EXPECT_EQ(platform::FindIllFormedOr(text.data(), text.data() + text.size(), '\0', '\x1A'),
              text.data() + text.size());
    // Nothing at all: no address to read from.
    EXPECT_EQ(platform::FindIllFormedOr(nullptr, nullptr, '\0', '\x1A'), nullptr);
    EXPECT_TRUE(platform::IsWellFormedUtf8(std::string_view()));
}

TEST(Utf16LeDecoder, UnpairedSurrogatesAndALoneLastByte) {
    for (const DecodeCase& c : kUtf16Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf16Le(c.bytes, c.bytes.size() + 1), c.units);
        for (std::size_t piece = 1; piece < c.bytes.size(); ++piece)
            EXPECT_EQ(DecodeUtf16Le(c.bytes, piece), c.units) << "pieces of " << piece;
    }
}

// The same bytes read from a file. The leading 'a' keeps them from looking like a byte
// order mark; the sequences cut at the end are still at the end of the file.
TEST(DecodeUtf8, MalformedInputThroughAFile) {
    coretest::ScratchDir dir;
    for (const DecodeCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        const auto result = coretest::ReadAllLines(dir.Write("utf8.txt", "a" + c.bytes));
        ASSERT_EQ(result.openResult, 0);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_EQ(result.lines[0], u"a" + c.units);
    }
}

TEST(Utf16LeDecoder, UnpairedSurrogatesThroughAFile) {
    coretest::ScratchDir dir;
    for (const DecodeCase& c : kUtf16Cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            coretest::ReadAllLines(dir.Write("utf16.txt", coretest::kUtf16LeBom + c.bytes));
        ASSERT_EQ(result.openResult, 0);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_EQ(result.lines[0], c.units);
    }
}

TEST(EncodeUtf8, AgreesWithTheDecoder) {
    const std::u16string text = u"Zo\u00EB \u4E2D \U0001F600 \U0010FFFF end";
    const std::string utf8 = platform::EncodeUtf8(text);
    EXPECT_EQ(utf8, coretest::ToUtf8(text));
    EXPECT_EQ(DecodeUtf8(utf8), text);
}

}  // namespace

namespace {

// The two encoders part only at an unpaired surrogate: one keeps it for WidenUtf8 to give
// back, the other writes U+FFFD; both write exactly Utf8Length bytes.
TEST(EncodeUtf8, LoneSurrogatesKeptOrReplaced) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string replaced;
    };
    const std::vector<Case> cases = {
        {"Pair", u"a\U0001F600b", u"a\U0001F600b"},
        {"HighAtTheEnd", u"a\xD83D", u"a\xFFFD"},
        {"LowAlone", u"\xDE00z", u"\xFFFDz"},
        {"HighBeforeAnotherUnit", u"\xD83D\u00E9", u"\xFFFD\u00E9"},
        {"LowBeforeHigh", u"\xDE00\xD83D", u"\xFFFD\xFFFD"},
        {"TwoHighsThenALow", u"\xD83D\xD83D\xDE00", u"\xFFFD\U0001F600"},
        {"EveryLength", u"\x7F\u07FF\uFFFF\U0010FFFF", u"\x7F\u07FF\uFFFF\U0010FFFF"},
        {"Nothing", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t length = platform::Utf8Length(c.text);
        std::string kept(length + 1, '#');
        std::string replaced(length + 1, '#');
        EXPECT_EQ(platform::EncodeUtf8KeepingLoneSurrogates(c.text, kept.data()),
                  kept.data() + length);
        EXPECT_EQ(platform::EncodeUtf8ReplacingLoneSurrogates(c.text, replaced.data()),
                  replaced.data() + length);
        EXPECT_EQ(kept.back(), '#') << "written past the length";
        EXPECT_EQ(replaced.back(), '#') << "written past the length";
        kept.pop_back();
        replaced.pop_back();
        EXPECT_EQ(platform::WidenUtf8(kept), c.text);
        EXPECT_EQ(replaced, coretest::ToUtf8(c.replaced));
        EXPECT_EQ(platform::EncodeUtf8(c.text), replaced);
    }
}

}  // namespace

namespace {

// All that a source gives, read `count` bytes at a time; "FAILED" where a read fails.
std::string ReadAll(platform::ByteSource& source, std::size_t count) {
    std::string out;
    std::string buffer(count, '#');
    for (;;) {
        const long long got = source.Read(buffer.data(), count);
        if (got < 0)
            return out + "FAILED";
        if (got == 0)
            return out;
        EXPECT_LE(static_cast<std::size_t>(got), count) << "more than asked for";
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// The adapter gives the decoder's text whatever the reads ask for and however the file's
// bytes come: a unit, a surrogate pair or a line end split between two reads of the file
// or behind the first bytes, and a read that asks for less than a character takes.
TEST(Utf16LeAsUtf8Bytes, TheDecodersTextWhateverTheReads) {
    const Bytes units = coretest::ToUtf16Le(u"a\U0001F600\u4E2D\r\nZo\u00EB\n") +
                        Raw({0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC, 0x00, 0xD8});
    for (const Bytes& text : {units, units + Raw({0x42})}) {
        const std::u16string expected = DecodeUtf16Le(text, text.size() + 1);
        for (std::size_t head = 0; head <= 1; ++head) {
            for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
                for (std::size_t count = 1; count <= 40; ++count) {
                    SCOPED_TRACE(std::to_string(head) + " first, chunks of " +
                                 std::to_string(chunk) + ", reads of " + std::to_string(count));
                    auto source = platform::Utf16LeAsUtf8Bytes(
                        platform::MemoryBytes(text.substr(head)), text.substr(0, head), chunk);
                    EXPECT_TRUE(source->GivesWellFormedUtf8());
                    const std::string utf8 = ReadAll(*source, count);
                    ASSERT_EQ(platform::WidenUtf8(utf8), expected);
                    char after[4];
                    EXPECT_EQ(source->Read(after, sizeof after), 0) << "not ended for good";
                }
            }
        }
    }
}

// A failed read of the file is the adapter's failed read, not its end.
TEST(Utf16LeAsUtf8Bytes, AReadFailurePassesThrough) {
    class Failing : public platform::ByteSource {
      public:
        long long Read(char* buffer, std::size_t count) override {
            if (m_left == 0)
                return -1;
            const std::size_t n = std::min(count, m_left);
            std::memset(buffer, 'a', n);
            m_left -= n;
            return static_cast<long long>(n);
        }

      private:
        std::size_t m_left = 6;  // "a" as a unit's low byte, then 0x61 as its high byte
    };
    for (std::size_t count : {1u, 2u, 64u}) {
        SCOPED_TRACE(count);
        auto source = platform::Utf16LeAsUtf8Bytes(std::make_unique<Failing>(), "", 4);
        EXPECT_EQ(ReadAll(*source, count),
                  "\xE6\x85\xA1\xE6\x85\xA1\xE6\x85\xA1"
                  "FAILED");
    }
}

}  // namespace
