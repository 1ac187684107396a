// Rosters nobody should feed the program, through the real dialog's load: broken
// encodings, stray control bytes, odd line ends, huge lines and counts, and paths that are
// no roster at all. Each loads into exactly the records its text holds, or is refused.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "tests/support/test_support.h"

using namespace testing_ui;
using namespace std::string_literals;

namespace {

using Records = std::vector<std::vector<std::u16string>>;

// UTF-16LE bytes behind the FF FE mark.
std::string Utf16Le(const std::u16string& text) {
    // The units are written exactly as given, low byte first, with no check on surrogates, so the
    // tests can build text that a real converter might reject. For example, 0xD800 becomes the
    // bytes 00 D8.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The replacement character, expected wherever the bytes can't be decoded.
constexpr char16_t kFffd = 0xFFFD;
constexpr int kFields = 100000;
constexpr std::size_t kLongLine = 50u * 1000 * 1000;
constexpr int kEmptyLines = 1000000;
// The first high and the first low surrogate. Text is valid when a high one is directly followed
// by a low one; the cases use each alone and the two in reverse order.
constexpr char16_t kHigh = 0xD800;
constexpr char16_t kLow = 0xDC00;

// Answers the file choice, then changes the file before the program opens it.
class ChangingPrompts : public Prompts {
  public:
    ChangingPrompts(ScriptedPrompts& inner, std::function<void()> change)
        : m_inner(inner), m_change(std::move(change)) {}
    int MessageBox(const MessageBoxRequest& request) override {
        // Message boxes go on to the scripted prompts, because the fixture's checks read them from
        // there.
        return m_inner.MessageBox(request);
    }
    bool ChooseFile(const FileDialogRequest& request, CString& path) override {
        const bool chosen = m_inner.ChooseFile(request, path);
        // The change must come after the inner call, which supplies the path, and before the
        // return, after which the program goes on to open the file. It runs whatever the answer
        // was.
        m_change();
        return chosen;
    }

  private:
    ScriptedPrompts& m_inner;
    std::function<void()> m_change;
};

}  // namespace

// Runs one load and checks every visible sign of its outcome. Both helpers clear the message boxes
// and the quit request first, so that several cases can share one test. A successful load takes
// the caller's dialog, since the caller goes on to inspect its pool; a refused one needs no more
// than a local dialog.
class ReliabilityBadInput : public DialogTest {
  protected:
    // Loads the file through the dialog; the window must run on what was loaded.
    void ExpectLoads(CLumivoDlg& dlg, const std::string& path) {
        prompts.boxes.clear();
        platform::testing::ClearQuitRequest();
        Run(dlg, path, [] {});
        EXPECT_TRUE(m_bodyRan);
        EXPECT_TRUE(prompts.boxes.empty()) << (prompts.boxes.empty() ? "" : prompts.BoxTexts()[0]);
        EXPECT_FALSE(platform::testing::QuitRequested());
    }
    void ExpectRefused(const std::string& path) {
        prompts.boxes.clear();
        platform::testing::ClearQuitRequest();
        CLumivoDlg dlg;
        // A refusal has to show in all these ways together: the -1 result, a window body that
        // didn't run, exactly one message naming the path, the quit request and an empty pool.
        EXPECT_EQ(Run(dlg, path, [] {}), -1);
        EXPECT_FALSE(m_bodyRan);
        EXPECT_EQ(prompts.BoxTexts(), std::vector<std::string>{"Failed to open file " + path});
        EXPECT_TRUE(platform::testing::QuitRequested());
        EXPECT_EQ(dlg.Pool().GetSize(), 0);
    }
};

TEST_F(ReliabilityBadInput, MalformedTextLoadsAsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        Records records;
    };
    const std::u16string fffd2 = {kFffd, kFffd};
    // The first line is the header and gives no record. Three bad UTF-8 sequences give one U+FFFD
    // per byte, so C0 80 becomes two and F4 90 80 80 four, but the cut-off E2 82 gives one for
    // both bytes. NUL drops the rest of its line, while 0x1A drops the rest of the file. A CR goes
    // away directly before a LF and otherwise stays as text. Literals with an embedded NUL need
    // the s suffix, or they would end there.
    const Case cases[] = {
        {"empty file", "", {}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
        {"UTF-16 mark alone", "\xFF\xFE", {}},
        {"UTF-16 with a lone last byte", Utf16Le(u"h\n1,A") + "B", {{u"1", u"A"s + kFffd}}},
        {"UTF-16 high surrogate before a letter",
         Utf16Le(u"h\n1,a"s + kHigh + u"b"),
         {{u"1", u"a"s + kFffd + u"b"}}},
        {"UTF-16 lone low surrogate", Utf16Le(u"h\n1,"s + kLow + u"b"), {{u"1", kFffd + u"b"s}}},
        {"UTF-16 pair in reverse order",
         Utf16Le(u"h\n1,"s + kLow + kHigh + u",x"),
         {{u"1", fffd2, u"x"}}},
        {"UTF-16 high surrogate at the end of the file",
         Utf16Le(u"h\n1,a"s + kHigh),
         {{u"1", u"a"s + kFffd}}},
        {"UTF-16 0x001A ends the file",
         Utf16Le(u"h\n1,A\n2,B\x001A\n3,C\n"),
         {{u"1", u"A"}, {u"2", u"B"}}},
        {"UTF-8 overlong NUL", "h\n1,\xC0\x80x\n", {{u"1", fffd2 + u"x"}}},
        {"UTF-8 surrogate", "h\n1,\xED\xA0\x80x\n", {{u"1", std::u16string(3, kFffd) + u"x"}}},
        {"UTF-8 beyond U+10FFFF",
         "h\n1,\xF4\x90\x80\x80x\n",
         {{u"1", std::u16string(4, kFffd) + u"x"}}},
        {"UTF-8 cut at the end of the file", "h\n1,A\xE2\x82", {{u"1", u"A"s + kFffd}}},
        {"NUL ends a line's text", "h\n1,ab\0cd,ef\n2,B\n"s, {{u"1", u"ab"}, {u"2", u"B"}}},
        {"0x1A at offset 0", "\x1Ah\n1,A\n", {}},
        {"0x1A in the middle of a line",
         "h\n1,A\n2,B\x1A"
         "C\n3,D\n",
         {{u"1", u"A"}, {u"2", u"B"}}},
        {"CR-only line ends make one header line", "h\r1,A\r2,B\r", {}},
        {"CRs before a LF stay inside the record", "h\r1,A\n2,B\r3,C\r\n", {{u"2", u"B\r3", u"C"}}},
        {"a line of only commas is nobody", "h\n,,,\n1\n", {{u"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps records of the previous one out of the comparison.
        CLumivoDlg dlg;
        ExpectLoads(dlg, dir.Write("bad.csv", c.bytes));
        EXPECT_EQ(testsupport::RecordsOf(dlg.Pool()), c.records);
    }
}

TEST_F(ReliabilityBadInput, HugeLinesAndCountsLoadWhole) {
    struct Case {
        const char* name;
        // A function rather than a string, so the large contents are built when their case runs
        // and not all at once.
        std::function<std::string()> bytes;
        std::function<void(const roster::Pool&)> check;
    };
    const Case cases[] = {
        {"100,000 fields on one line",
         [] {
             std::string line;
             // Each field holds its own index, so a lost, doubled or shifted field shows up at its
             // position.
             for (int i = 0; i < kFields; ++i)
                 line += (i ? "," : "") + std::to_string(i);
             return "h\n" + line + "\n";
         },
         [](const roster::Pool& pool) {
             // The sizes are asserted before anything is indexed. A failed assertion leaves this
             // lambda, not the test, so the remaining cases still run.
             ASSERT_EQ(pool.GetSize(), 1);
             ASSERT_EQ(pool[0].GetSize(), kFields);
             for (int i = 0; i < kFields; ++i)
                 ASSERT_EQ(pool[0][i].ToUtf8(), std::to_string(i)) << "field " << i;
         }},
        {"one line of 50 MB", [] { return "h\n7," + std::string(kLongLine, 'x') + "\n8,B\n"; },
         [](const roster::Pool& pool) {
             ASSERT_EQ(pool.GetSize(), 2);
             ASSERT_EQ(pool[0].GetSize(), 2);
             EXPECT_EQ(pool[0][0], u"7");
             // The view below points into this string, which must outlive it.
             const CString text = pool[0][1];
             const std::u16string_view field = text.View();
             EXPECT_EQ(field.size(), kLongLine);
             // Checked as a single bool, since a failed comparison of whole strings would print 50
             // million characters.
             EXPECT_TRUE(
                 std::all_of(field.begin(), field.end(), [](char16_t c) { return c == u'x'; }));
             EXPECT_EQ(pool[1][1], u"B") << "the line after it follows";
         }},
        {"a million blank lines around two participants",
         [] {
             // After "first" comes one line of a million commas, which has nothing but empty
             // fields and is skipped like a blank line, then a line holding just CR LF. Two
             // records must remain.
             return "h\n" + std::string(kEmptyLines, '\n') + "first\n" +
                    std::string(kEmptyLines, ',') + "\n\r\n" + "last\n";
         },
         [](const roster::Pool& pool) {
             ASSERT_EQ(pool.GetSize(), 2);
             ASSERT_EQ(pool[0].GetSize(), 1);
             EXPECT_EQ(pool[0][0], u"first");
             ASSERT_EQ(pool[1].GetSize(), 1);
             EXPECT_EQ(pool[1][0], u"last");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        ExpectLoads(dlg, dir.Write("huge.csv", c.bytes()));
        c.check(dlg.Pool());
    }
}

TEST_F(ReliabilityBadInput, PathsThatAreNoReadableFileAreRefused) {
    struct Case {
        const char* name;
        std::string path;
    };
    // The first file would be a sound roster in big-endian UTF-16, so its mark alone is the reason
    // to refuse it. In its literal, \0001 is a NUL followed by the digit 1, because an octal
    // escape takes at most three digits.
    std::vector<Case> cases = {
        {"begins FE FF", dir.Write("big-endian.csv", "\xFE\xFF\0h\0\n\0001\0,\0A"s)},
        {"a folder", dir.Root().string()},
    };
#ifdef _WIN32
    // A device: reading it would give nothing, or never end.
    cases.push_back({"the NUL device", "NUL"});
    cases.push_back({"the console", "CON"});
#else
    const std::string fifo = dir.Path("fifo.csv");
    // Nothing ever writes to it: a program that opened it would wait for ever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"a FIFO", fifo});
    // Root can read a file whatever its permission bits say, so under root this case would load
    // instead of being refused.
    if (::geteuid() != 0) {
        const std::string locked = dir.Write("locked.csv", "h\n1,A\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        cases.push_back({"no read permission", locked});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.path);
    }
}

// The read runs in one go with nothing to hook into it, so the file is changed at the
// latest point a test can reach: after it was chosen, before it is opened.
TEST_F(ReliabilityBadInput, FileChangedAfterTheChoiceLoadsWhatIsThereAtTheOpen) {
    std::string text = "No,Name\n";
    // Records are numbered from 0, so a record's number equals its index in the pool; the checks
    // below rely on that.
    for (int i = 0; text.size() < 2u * 1024 * 1024; ++i)
        text += std::to_string(i) + ",Participant " + std::to_string(i) + "\n";
    const std::string path = dir.Write("shrinking.csv", text);
    // Cut in the middle of a line, in the second half of the file.
    const std::size_t cut = text.find('\n', text.size() / 2) + 5;
    const std::string kept = text.substr(0, cut);
    // The header's line end makes up for the cut line having none, so this count is also the
    // number of records. With "No,Name\n0,Participant 0\n1" there are two line ends and two
    // records: index 0 is whole and index 1, the last, is the partial one.
    const auto lines = std::count(kept.begin(), kept.end(), '\n');
    const std::string partial = kept.substr(kept.rfind('\n') + 1);

    ChangingPrompts shrinking(prompts, [&] { std::filesystem::resize_file(path, cut); });
    {
        platform::ScopedPrompts scope(shrinking);
        CLumivoDlg dlg;
        ExpectLoads(dlg, path);
        // Every whole line after the header, then the cut one as far as it goes.
        ASSERT_EQ(dlg.Pool().GetSize(), lines);
        const roster::Record& last = dlg.Pool()[lines - 1];
        ASSERT_GE(last.GetSize(), 1);
        // When the kept piece has no comma, find gives npos and substr returns all of it.
        EXPECT_EQ(last[0].ToUtf8(), partial.substr(0, partial.find(',')));
        EXPECT_EQ(dlg.Pool()[lines - 2][1].ToUtf8(), "Participant " + std::to_string(lines - 2));
    }

    // The block above has ended, so its prompts are out of use before these are installed. Now the
    // chosen path no longer exists at the open, which must end in the ordinary refusal.
    ChangingPrompts removing(prompts, [&] { std::filesystem::remove(path); });
    platform::ScopedPrompts scope(removing);
    ExpectRefused(path);
}
