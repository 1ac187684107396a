#include "platform/core/unicode.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Fed in pieces of `piece` bytes. The decoders write UTF-8; the cases give the units, so the
// way back (WidenUtf8) is checked on every case as well.
template <typename Decoder>
std::string DecodeInPieces(const Bytes& bytes, std::size_t piece) {
    std::string out;
    Decoder decoder;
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
    return out;
}

std::u16string DecodeUtf8(const Bytes& bytes, std::size_t piece) {
    const std::string utf8 = DecodeInPieces<platform::Utf8Decoder>(bytes, piece);
    // What comes out is well-formed: the plain decoding agrees, byte for byte.
    EXPECT_EQ(coretest::ToUtf8(platform::WidenUtf8(utf8)), utf8);
    return platform::WidenUtf8(utf8);
}

std::u16string DecodeUtf16Le(const Bytes& bytes, std::size_t piece) {
    const std::string utf8 = DecodeInPieces<platform::Utf16LeDecoder>(bytes, piece);
    EXPECT_EQ(coretest::ToUtf8(platform::WidenUtf8(utf8)), utf8);
    return platform::WidenUtf8(utf8);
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

TEST(Utf8Decoder, MalformedInputByMaximalSubparts) {
    for (const DecodeCase& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes, c.bytes.size() + 1), c.units);
        // Fed in pieces, the decoder must carry its state over and give the same units.
        for (std::size_t piece = 1; piece < c.bytes.size(); ++piece)
            EXPECT_EQ(DecodeUtf8(c.bytes, piece), c.units) << "pieces of " << piece;
    }
}

TEST(Utf8Decoder, FinishResetsForTheNextInput) {
    char out[64];
    platform::Utf8Decoder decoder;
    const unsigned char cut[] = {0xE4, 0xBD};
    char* end = decoder.Finish(decoder.Decode(cut, sizeof cut, out));
    const unsigned char ascii[] = {'o', 'k'};
    end = decoder.Finish(decoder.Decode(ascii, sizeof ascii, end));
    EXPECT_EQ(std::string(out, end), "\xEF\xBF\xBDok");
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
TEST(Utf8Decoder, MalformedInputThroughAFile) {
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
    EXPECT_EQ(DecodeUtf8(utf8, utf8.size()), text);
}

}  // namespace
