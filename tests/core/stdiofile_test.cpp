/*
 * Tests how a text file is opened and read line by line: which paths open, how the first bytes
 * choose the encoding, where lines end, and what happens when a read fails or a text is split into
 * parts. The usual path is that a text is encoded in one of three forms, written to a scratch
 * folder, read back and compared with the lines expected. Many split tests read bytes from memory
 * instead, which lets them choose the chunk size. The texts of one table serve both the reading
 * and the split tests.
 */
#include "platform/core/stdiofile.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/testing/faults.h"
#include "test_support.h"

#ifdef _WIN32
#include "other_handles.h"
#else
#include <sys/stat.h>
#endif

namespace {

using namespace std::string_literals;
using coretest::Bytes;
using coretest::Form;
using coretest::Raw;
using Lines = std::vector<std::u16string>;
// U+FFFD, the replacement character, expected where bytes do not decode: EF BB before an a gives
// one, FE FE gives two.
constexpr char16_t R = 0xFFFD;
// The reader asks for 64 KiB at a time.
constexpr std::size_t kChunk = 64 * 1024;

// UTF-16 big-endian is not among them, since a file that starts with FE FF is refused.
const std::vector<Form> kForms = {Form::Utf8, Form::Utf8Bom, Form::Utf16LeBom};

Lines ReadToEnd(const CString& path) {
    const coretest::ReadResult result = coretest::ReadAllLines(path);
    EXPECT_EQ(result.openResult, 0);
    return result.lines;
}

TEST(TextOpen, TheFirstBytesChooseTheEncoding) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool opens;
        Lines lines;
    };
    // One mark at the start is taken off, and a second one stays as the character U+FEFF. A mark
    // that is not whole is plain text: FF before an a is read as UTF-8 and gives U+FFFD and a. A
    // UTF-8 or little-endian mark with nothing behind it gives no lines, as an empty file does.
    const std::vector<Case> cases = {
        {"Utf8Bom", Raw({0xEF, 0xBB, 0xBF, 'a'}), true, {u"a"}},
        {"Utf8BomOnly", Raw({0xEF, 0xBB, 0xBF}), true, {}},
        {"Utf8BomTwice", Raw({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'a'}), true, {u"\uFEFFa"}},
        {"Utf16LeBom", Raw({0xFF, 0xFE, 'a', 0, 0x4E2D & 0xFF, 0x4E2D >> 8}), true, {u"a\u4E2D"}},
        {"Utf16LeBomOnly", Raw({0xFF, 0xFE}), true, {}},
        {"Utf16LeBomTwice", Raw({0xFF, 0xFE, 0xFF, 0xFE, 'a', 0}), true, {u"\uFEFFa"}},
        {"Utf16BeBomRefused", Raw({0xFE, 0xFF, 0, 'a'}), false, {}},
        {"Utf16BeBomOnlyRefused", Raw({0xFE, 0xFF}), false, {}},
        {"NoBomAscii", Bytes("ab"), true, {u"ab"}},
        {"NoBomUtf8", Raw({0xC3, 0xA9, 'a'}), true, {u"\u00E9a"}},
        {"HalfUtf8BomIsText", Raw({0xEF, 0xBB, 'a'}), true, {{R, u'a'}}},
        {"FFAloneIsText", Raw({0xFF, 'a'}), true, {{R, u'a'}}},
        {"FEAloneIsText", Raw({0xFE, 'a'}), true, {{R, u'a'}}},
        {"FEFEIsText", Raw({0xFE, 0xFE}), true, {{R, R}}},
        {"OneByte", Bytes("a"), true, {u"a"}},
        {"OneByteFF", Raw({0xFF}), true, {{R}}},
        {"OneByteFE", Raw({0xFE}), true, {{R}}},
        {"OneByteEF", Raw({0xEF}), true, {{R}}},
        {"OneLf", Bytes("\n"), true, {u""}},
        {"Empty", Bytes(), true, {}},
    };
    coretest::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = coretest::ReadAllLines(dir.Write("first.txt", c.bytes));
        EXPECT_EQ(result.openResult == 0, c.opens) << "result " << result.openResult;
        EXPECT_EQ(result.lines, c.lines);
    }
}

TEST(TextOpen, OnlyExistingRegularFilesOpen) {
    coretest::ScratchDir dir;
    const CString good = dir.Write("good.txt", "x\n");
    struct Case {
        const char* name;
        CString path;
    };
    // The big-endian file exists and is a regular one; it fails for its first two bytes, so the
    // open itself looks at the content.
    const std::vector<Case> cases = {
        {"Directory", coretest::PathText(dir.Path())},
        {"MissingFile", coretest::PathText(dir.Path() / "missing.txt")},
        {"MissingFolder", coretest::PathText(dir.Path() / "missing" / "roster.csv")},
        {"EmptyPath", CString()},
        {"BigEndianBom", dir.Write("be.txt", Raw({0xFE, 0xFF, 0, 'x', 0, '\n'}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStreamPtr stream;
        // A stream left over from an earlier open must not survive a failed one.
        ASSERT_EQ(_wfopen_s(&stream, good, u"rt,ccs=UTF-8"), 0);
        EXPECT_NE(_wfopen_s(&stream, c.path, u"rt,ccs=UTF-8"), 0);
        EXPECT_EQ(stream, nullptr);
    }
}

// The path reaches the system whole, whatever characters it holds.
TEST(TextOpen, NamesBeyondAsciiOpen) {
    // U+1F381 takes two UTF-16 units, so a conversion done unit by unit would spoil that name.
    const std::vector<std::u16string> names = {
        u"Zo\u00EB.csv",
        u"\u540D\u5355.csv",
        u"\U0001F381 prize.csv",
        u"the roster, final.csv",
    };
    const std::filesystem::path folder = u"\u62BD\u5956 \u00E9t\u00E9";
    coretest::ScratchDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path() / folder));
    for (const std::u16string& name : names) {
        SCOPED_TRACE(coretest::ToUtf8(name));
        // Each file holds its own name, so no other file can stand in for it.
        for (const auto& path : {std::filesystem::path(name), folder / name}) {
            const CString written =
                dir.Write(path, coretest::Encode(u"No,Name\n" + name, Form::Utf8));
            EXPECT_EQ(ReadToEnd(written), (Lines{u"No,Name", name}));
        }
    }
}

// Neither read nor waited on: a device may never end and a pipe may never be written to.
TEST(TextOpen, DevicesAndPipesAreRefused) {
    struct Case {
        const char* name;
        CString path;
    };
    std::vector<Case> cases;
#ifdef _WIN32
    wintest::PipeWithALine pipe;
    ASSERT_TRUE(pipe.IsOpen());
    cases = {
        {"Nul", CString(u"NUL")},
        {"NulByItsDeviceName", CString(u"\\\\.\\NUL")},
        {"Console", CString(u"CON")},
        {"PipeWithALineWaiting", CString(pipe.Name())},
    };
#else
    coretest::ScratchDir dir;
    const std::filesystem::path fifo = dir.Path() / "fifo.csv";
    // Nothing ever writes to it: a reader that opened it would wait for ever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases = {
        {"DevNull", CString(u"/dev/null")},
        {"DevZero", CString(u"/dev/zero")},
        {"FifoWithoutWriter", coretest::PathText(fifo)},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStreamPtr stream;
        // There but refused, which a wrong name (ENOENT) would not show.
        EXPECT_EQ(_wfopen_s(&stream, c.path, u"rt,ccs=UTF-8"), EACCES);
        EXPECT_EQ(stream, nullptr);
    }
}

struct TextCase {
    const char* name;
    std::u16string text;
    Lines lines;
};

// An LF ends a line and takes one CR right before it along, so CR CR LF leaves a CR. Text after
// the last LF is a line only if there is some. U+001A ends the whole text, and what stands before
// it on its line still counts if it is not empty. A NUL only cuts its line: ab, NUL, cd, LF, ef
// gives ab and ef. The s suffix keeps the NULs in the literals, and a literal is broken after the
// end mark because a following b or c would be read as a hex digit.
const std::vector<TextCase> kTexts = {
    {"ThreeLines", u"a\nb\nc", {u"a", u"b", u"c"}},
    {"CrLf", u"a\r\nb\r\n", {u"a", u"b"}},
    {"CrInsideStays", u"a\rb\n", {u"a\rb"}},
    {"OnlyTheCrBeforeLfGoes", u"a\r\r\n", {u"a\r"}},
    {"CrAtEndStays", u"a\r", {u"a\r"}},
    {"OnlyCr", u"\r", {u"\r"}},
    {"OnlyCrLf", u"\r\n", {u""}},
    {"LfThenCr", u"a\n\rb", {u"a", u"\rb"}},
    {"FinalLineEnd", u"a\n", {u"a"}},
    {"TwoFinalLineEnds", u"a\n\n", {u"a", u""}},
    {"EmptyLineInTheMiddle", u"a\n\nb", {u"a", u"", u"b"}},
    {"EmptyCrLfLineInTheMiddle", u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
    {"Nothing", u"", {}},
    {"OneLf", u"\n", {u""}},
    {"TwoLfs", u"\n\n", {u"", u""}},
    {"SpacesAndTabsStay", u"  VIP \t\n\tx", {u"  VIP \t", u"\tx"}},
    {"NonAscii",
     u"Zo\u00EB\n\U0001F600 prize\r\n\u4E2D\u6587",
     {u"Zo\u00EB", u"\U0001F600 prize", u"\u4E2D\u6587"}},
    {"EofMarkAlone", u"\x1A", {}},
    {"EofMarkAtLineStart",
     u"a\n\x1A"
     u"b\nc\n",
     {u"a"}},
    {"EofMarkMidLine",
     u"ab\x1A"
     u"cd\nef\n",
     {u"ab"}},
    {"EofMarkAfterCr", u"ab\r\x1A", {u"ab\r"}},
    {"EofMarkAfterEmptyLine", u"a\n\n\x1A", {u"a", u""}},
    {"EofMarkAtLastLineEnd", u"a\nb\x1A", {u"a", u"b"}},
    {"NulEndsTheLinesText", u"ab\0cd\nef"s, {u"ab", u"ef"}},
    {"NulAtLineStart", u"\0x\ny"s, {u"", u"y"}},
    {"NulAtTheEnd", u"ab\0"s, {u"ab"}},
    {"NulBeforeCrLf", u"ab\0\r\nc"s, {u"ab", u"c"}},
    {"NulThenEofMark",
     u"a\0b\x1A"
     u"c\nd"s,
     {u"a"}},
};

// googletest finds this by the type of its argument and prints the name in messages in place of
// the object's bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextLines : public ::testing::TestWithParam<std::tuple<TextCase, Form>> {};

TEST_P(TextLines, SameLinesInEveryEncoding) {
    const auto& [c, form] = GetParam();
    coretest::ScratchDir dir;
    EXPECT_EQ(ReadToEnd(dir.Write("lines.txt", coretest::Encode(c.text, form))), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextLines,
                         ::testing::Combine(::testing::ValuesIn(kTexts),
                                            ::testing::ValuesIn(kForms)),
                         [](const ::testing::TestParamInfo<TextLines::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    coretest::FormName(std::get<1>(info.param));
                         });

// The reader looks for the units that stop a line four at a time; each stop must be found
// in every place of such a group, next to units just above the stops and far above them.
TEST(TextRead, StopsInEveryPlaceOfAGroup) {
    // U+001B stands one above the end mark and the tab one below the LF, while U+8000 and U+FFEE
    // have the top bit set, which a signed comparison would take for small values. The CR is a
    // unit that matters only before an LF.
    const std::u16string fillers = u"\x1B\t\u8000\r\u4E2Da\uFFEE";
    for (const Form form : kForms) {
        // Lengths 0 to 9 put the stop in each place of two groups of four and at the start of a
        // third.
        for (std::size_t length = 0; length <= 9; ++length) {
            SCOPED_TRACE(std::string(coretest::FormName(form)) + " after " +
                         std::to_string(length));
            // Starting at the length shifts the fillers from round to round, so they take turns
            // next to the stop. Length 2 takes places 2 and 3, U+8000 and CR: the LF case then
            // keeps U+8000 alone, while the NUL and end mark cases keep the CR too.
            std::u16string prefix;
            for (std::size_t i = 0; i < length; ++i)
                prefix += fillers[(i + length) % fillers.size()];
            // A CR only goes when it stands right before the LF.
            const std::u16string kept =
                !prefix.empty() && prefix.back() == u'\r' ? prefix.substr(0, length - 1) : prefix;
            coretest::ScratchDir dir;
            EXPECT_EQ(ReadToEnd(dir.Write("lf.txt", coretest::Encode(prefix + u"\nz", form))),
                      (Lines{kept, u"z"}));
            // Not "nul.txt": on Windows that name is the NUL device in every folder.
            EXPECT_EQ(
                ReadToEnd(dir.Write("u0000.txt", coretest::Encode(prefix + u"\0cut\nz"s, form))),
                (Lines{prefix, u"z"}));
            // With an empty prefix the end mark opens the text, so no line comes at all, unlike
            // the LF and NUL cases, which give an empty first line.
            EXPECT_EQ(ReadToEnd(dir.Write("eof.txt", coretest::Encode(prefix + u"\x1A"
                                                                               u"z\n",
                                                                      form))),
                      prefix.empty() ? Lines{} : Lines{prefix});
        }
    }
}

class TextForms : public ::testing::TestWithParam<Form> {};

TEST_P(TextForms, AMillionCharacterLine) {
    // Nine units, the emoji being two. 111,111 copies make 999,999, and the resize adds a single
    // z, so the line reaches a million without cutting a surrogate pair.
    const std::u16string pattern = u"abc \u00E9\u4E2D\U0001F600;";
    std::u16string line;
    while (line.size() + pattern.size() <= 1'000'000)
        line += pattern;
    line.resize(1'000'000, u'z');
    coretest::ScratchDir dir;
    const Lines lines =
        ReadToEnd(dir.Write("long.txt", coretest::Encode(line + u"\r\nafter", GetParam())));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), line.size());
    // Compared as a bool, since EXPECT_EQ would print both million-character strings on a
    // difference.
    EXPECT_TRUE(lines[0] == line) << "the long line differs";
    EXPECT_EQ(lines[1], u"after");
}

TEST_P(TextForms, ManyLinesAcrossManyChunks) {
    std::u16string text;
    Lines expected;
    for (int i = 0; i < 120'000; ++i) {
        const std::string n = std::to_string(i);
        std::u16string line = u"line " + std::u16string(n.begin(), n.end());
        line.append(static_cast<std::size_t>(i % 7), u'\u00E9');
        if (i % 5 == 0)
            line += u"\U0001F381";
        if (i % 11 == 0)
            line.clear();
        text += line;
        text += i % 3 == 0 ? u"\r\n" : u"\n";
        expected.push_back(line);
    }
    coretest::ScratchDir dir;
    const Bytes bytes = coretest::Encode(text, GetParam());
    ASSERT_GT(bytes.size(), 3 * kChunk);
    const Lines lines = ReadToEnd(dir.Write("many.txt", bytes));
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Forms, TextForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(coretest::FormName(info.param));
                         });

// A character, a surrogate pair or a CR LF placed so that its bytes start at each offset
// around the 256 KiB mark, where the reader's chunks meet.
struct Piece {
    const char* name;
    std::u16string text;
    // Set where the piece is itself a line end: the prefix is then a line of its own and tail
    // starts the next.
    bool endsLine;
};

const std::vector<Piece> kPieces = {
    {"TwoByte", u"\u00E9", false},
    {"ThreeByte", u"\u4E2D", false},
    {"FourByte", u"\U0001F600", false},
    {"CrLf", u"\r\n", true},
};

void PrintTo(const Piece& p, std::ostream* os) {
    *os << p.name;
}

class ChunkBoundary : public ::testing::TestWithParam<std::tuple<Piece, Form>> {};

TEST_P(ChunkBoundary, PieceStraddlingTheChunkEdge) {
    const auto& [piece, form] = GetParam();
    const std::size_t head = form == Form::Utf8 ? 0 : form == Form::Utf8Bom ? 3 : 2;
    const std::size_t unitBytes = form == Form::Utf16LeBom ? 2 : 1;
    const Bytes pieceBytes =
        form == Form::Utf16LeBom ? coretest::ToUtf16Le(piece.text) : coretest::ToUtf8(piece.text);
    coretest::ScratchDir dir;
    // Offsets 65,532 to 65,542. At 65,535 in plain UTF-8 the prefix is 65,535 letters, so U+00E9
    // has its first byte as the last of one chunk and its second as the first of the next.
    for (std::size_t offset = kChunk - 4; offset <= kChunk + 6; ++offset) {
        // In UTF-16 a character can start only at an even offset, two bytes of mark plus whole
        // units, so the odd ones are passed over.
        if ((offset - head) % unitBytes != 0)
            continue;
        SCOPED_TRACE(offset);
        const std::u16string prefix((offset - head) / unitBytes, u'a');
        const std::u16string text = prefix + piece.text + u"tail\nnext";
        const Lines expected = piece.endsLine ? Lines{prefix, u"tail", u"next"}
                                              : Lines{prefix + piece.text + u"tail", u"next"};
        const Bytes bytes = coretest::Encode(text, form);
        // Checks the layout itself, so that a slip in the arithmetic cannot let the test pass with
        // the piece away from the edge.
        ASSERT_EQ(bytes.substr(offset, pieceBytes.size()), pieceBytes) << "the piece is misplaced";
        const Lines lines = ReadToEnd(dir.Write("edge.txt", bytes));
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i] == expected[i]) << "line " << i << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, ChunkBoundary,
                         ::testing::Combine(::testing::ValuesIn(kPieces),
                                            ::testing::ValuesIn(kForms)),
                         [](const ::testing::TestParamInfo<ChunkBoundary::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    coretest::FormName(std::get<1>(info.param));
                         });

// Reading a text in parts gives what reading it in one go gives, wherever the parts' edges
// fall: inside a line, on its LF, between the CR and the LF, inside a character, on an end
// mark or a NUL. The parts are read in order, each to its end, and none behind one that met
// the end mark.
Lines ReadSplit(CStdioFile& first, std::vector<CStdioFile>& rest) {
    Lines lines;
    CString line;
    CStdioFile* file = &first;
    // The first file is read with next at 0, then rest[0] and on. With two files in rest, next
    // reaches 2 after the last one and the lines are returned.
    for (std::size_t next = 0;; ++next) {
        while (file->ReadString(line))
            lines.emplace_back(line.View());
        // Asked only after the part is read to its end, since the mark may stand anywhere in it.
        // Going on would add lines from behind the mark, which a reader of the whole never gives.
        if (file->MetEndMark() || next == rest.size())
            return lines;
        file = &rest[next];
    }
}

Lines ReadInOneGo(CStdioFile& file) {
    std::vector<CStdioFile> none;
    return ReadSplit(file, none);
}

// The chunk is how many bytes the reader asks for at a time, so a chunk of 1 puts a boundary
// between any two bytes.
CStdioFile OpenBytes(const std::string& bytes, std::size_t chunk) {
    TextStreamPtr stream;
    EXPECT_EQ(OpenTextStreamFromBytes(&stream, bytes, chunk), 0);
    return CStdioFile(std::move(stream));
}

std::vector<std::string> SplitTexts() {
    // Little-endian UTF-16 is left out, as SplitOffLines gives no parts for it.
    std::vector<std::string> texts;
    for (const Form form : {Form::Utf8, Form::Utf8Bom})
        for (const TextCase& c : kTexts)
            texts.push_back(coretest::Encode(c.text, form));
    // Bytes that are not well-formed, and characters that a part's edge can cut.
    texts.push_back(Raw({0xE4, 0xB8, '\n', 0xAD, 0xE6, 0x96, 0x87, '\n', 'o', 'k', '\n'}));
    texts.push_back(Raw({'a', 0xC3, 0xA9, '\n', 0xF0, 0x9F, 0x98, 0x80, '\r', '\n', 0x80, 'b'}));
    // The end mark stands behind a NUL, in text that its line no longer shows, and must still keep
    // x from coming back.
    texts.push_back(Raw({'\n', '\n', 0xFF, '\n', 0x00, 0x1A, '\n', 'x', '\n'}));
    // 310 bytes, of which 300 are one line: cut into 9 or 64 even shares, several edges fall
    // inside that line, so there are parts in which no line begins.
    texts.push_back(std::string(300, 'L') + "\n" + std::string(5, '\n') + "tail");
    return texts;
}

TEST(TextSplit, PartsGiveTheLinesOfTheWhole) {
    for (const std::string& text : SplitTexts()) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, kChunk}) {
            // The same reader on the whole text is the measure, so this test shows only that parts
            // and whole agree; the lines themselves are checked by TextLines.
            CStdioFile whole = OpenBytes(text, chunk);
            const Lines expected = ReadInOneGo(whole);
            for (const std::size_t parts : {2, 3, 5, 9, 64}) {
                SCOPED_TRACE(testing::PrintToString(text) + " chunk " + std::to_string(chunk) +
                             " parts " + std::to_string(parts));
                // A new stream for each count, because a file can be split only once and only
                // before a line is read.
                CStdioFile first = OpenBytes(text, chunk);
                std::vector<CStdioFile> rest = first.SplitOffLines(parts);
                // As many parts as asked for, while the text (behind a BOM) has a byte each.
                const std::size_t bytes = text.size() - (text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
                // Six bytes asked for in 64 parts give the first file and five more; in 3 parts,
                // the first and two. Parts that yield no line count as well.
                EXPECT_EQ(rest.size(), bytes < 2 ? 0 : std::min(parts, bytes) - 1);
                EXPECT_EQ(ReadSplit(first, rest), expected);
            }
        }
    }
}

TEST(TextSplit, NothingComesBackWhereTheTextCannotBeSplit) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t parts;
        int linesReadFirst;
    };
    const std::vector<Case> cases = {
        {"Utf16Le", coretest::Encode(u"h\n1,Ann\n2,Bob\n", Form::Utf16LeBom), 3, 0},
        {"OnePart", "h\n1,Ann\n2,Bob\n", 1, 0},
        {"NoPart", "h\n1,Ann\n2,Bob\n", 0, 0},
        {"ALineReadAlready", "h\n1,Ann\n2,Bob\n", 3, 1},
        {"OneByte", "x", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStdioFile file = OpenBytes(c.bytes, kChunk);
        CString line;
        for (int i = 0; i < c.linesReadFirst; ++i)
            ASSERT_TRUE(file.ReadString(line));
        EXPECT_TRUE(file.SplitOffLines(c.parts).empty());
        // The file reads on as before: its last line is the text's.
        CString last;
        while (file.ReadString(line))
            last = line;
        EXPECT_EQ(last, c.bytes == "x" ? u"x" : u"2,Bob");
    }
    // A file split once keeps its first part only: splitting it again would lose the rest.
    CStdioFile file = OpenBytes("h\n1,Ann\n2,Bob\n3,Cy\n", kChunk);
    std::vector<CStdioFile> rest = file.SplitOffLines(2);
    ASSERT_EQ(rest.size(), 1U);
    EXPECT_TRUE(file.SplitOffLines(2).empty());
    // The second split must not have lost or moved anything: both parts still join to the four
    // lines.
    EXPECT_EQ(ReadSplit(file, rest), (Lines{u"h", u"1,Ann", u"2,Bob", u"3,Cy"}));
}

// Files on disk: every part reads at its own place in the file, so taking lines from the
// parts in turn, a line from each, changes none of them.
TEST(TextSplit, PartsOfAFileReadInTurn) {
    std::string text = "No,Name\r\n";
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + ",Name " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
    coretest::ScratchDir dir;
    for (const Form form : {Form::Utf8, Form::Utf8Bom}) {
        SCOPED_TRACE(coretest::FormName(form));
        const CString path = dir.Write(
            "parts.csv", coretest::Encode(std::u16string(text.begin(), text.end()), form));
        const Lines expected = ReadToEnd(path);
        ASSERT_EQ(expected.size(), 3001U);
        TextStreamPtr stream;
        ASSERT_EQ(_wfopen_s(&stream, path, u"rt,ccs=UTF-8"), 0);
        CStdioFile first(std::move(stream));
        std::vector<CStdioFile> rest = first.SplitOffLines(4);
        ASSERT_EQ(rest.size(), 3U);
        // Points at the files in text order. rest must not grow from here on, or the pointers into
        // it would dangle.
        std::vector<CStdioFile*> files = {&first};
        for (CStdioFile& part : rest)
            files.push_back(&part);
        std::vector<Lines> linesOf(files.size());
        // Goes round until a whole round brings no line. A part that is done is asked again in
        // later rounds and has to keep answering false.
        for (bool any = true; any;) {
            any = false;
            CString line;
            for (std::size_t k = 0; k < files.size(); ++k)
                if (files[k]->ReadString(line)) {
                    linesOf[k].emplace_back(line.View());
                    any = true;
                }
        }
        Lines joined;
        for (const Lines& lines : linesOf) {
            EXPECT_FALSE(lines.empty());  // a quarter of the file each, so lines in every part
            joined.insert(joined.end(), lines.begin(), lines.end());
        }
        EXPECT_EQ(joined, expected);
    }
}

TEST(TextRead, InjectedReadFailures) {
    struct Case {
        const char* name;
        long k;
        bool persistent;
    };
    const std::vector<Case> cases = {
        {"FirstCall", 1, false},
        {"ThirdCall", 3, false},
        {"EverySecondOn", 2, true},
        {"AfterTheEnd", 7, false},
    };
    coretest::ScratchDir dir;
    const CString path = dir.Write("five.txt", "l1\nl2\nl3\nl4\nl5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FaultsOff off;
        TextStreamPtr stream;
        ASSERT_EQ(_wfopen_s(&stream, path, u"rt,ccs=UTF-8"), 0);
        CStdioFile file(std::move(stream));
        // Set after the open, so that the failure is counted in ReadString calls alone.
        platform::faults::FailReadAt(c.k, c.persistent);
        CString line;
        // Without failures five calls give lines, the sixth meets the end and two go beyond it.
        // That lets the row with 7 show that a failure is thrown even after the end was reached.
        for (long call = 1; call <= 8; ++call) {
            SCOPED_TRACE(call);
            const bool fails = call == c.k || (c.persistent && call > c.k);
            if (!fails) {
                EXPECT_NO_THROW(file.ReadString(line));
                // The text is checked only before the failure: with k at 3, calls 1 and 2 must
                // give l1 and l2, and calls 4 to 8 need only not throw.
                if (call < c.k && call <= 5) {
                    EXPECT_EQ(line, u"l" + std::u16string(1, static_cast<char16_t>(u'0' + call)));
                }
                continue;
            }
            try {
                file.ReadString(line);
                ADD_FAILURE() << "no CFileException";
            } catch (const CFileException& e) {
                // The file was made from a stream and not from a path, so the message has no name
                // to give.
                EXPECT_EQ(e.GetErrorMessage(),
                          u"An unknown error occurred while accessing an unnamed file.");
            }
        }
    }
}

}  // namespace
