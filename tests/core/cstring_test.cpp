/*
 * Checks the two ways a CString holds its text, inside the object or in a block shared between
 * copies, and what follows for copying, moving, appending and running out of memory. Many tests
 * run over kSizedTexts, where each entry says whether a copy is expected to share. SharesBlockWith
 * and the address from GetString show which storage is in use, while the text comparisons show
 * that a change to one string does not reach another. Further tables cover ordering, index checks,
 * joining, UTF-8 and the filling of %1 and %2.
 */
#include "platform/core/cstring.h"

#include <compare>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/testing/faults.h"
#include "test_support.h"

namespace {

// Texts on both sides of the inline limit: up to 11 units live in the object, longer ones
// in a shared block.
struct SizedText {
    const char* name;
    std::u16string text;
    // Whether a copy is expected to share its source's block, which holds for texts of 12 units or
    // more.
    bool shared;
};

// The limit counts UTF-16 units, not characters: the last entry has six code points, but each
// takes two units, which makes 12 and needs a block.
const std::vector<SizedText> kSizedTexts = {
    {"Empty", u"", false},
    {"OneUnit", u"V", false},
    {"ElevenUnits", u"VIP-0000011", false},
    {"TwelveUnits", u"VIP-00000012", true},
    {"LongField", u"a field well past the inline size", true},
    {"SurrogatePairsPastLimit", u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
     true},
};

TEST(CStringStorage, CopiesShareABlockOnlyForLongTexts) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        const CString original(c.text);
        const CString copy(original);
        // Built empty and then assigned, so that operator= is tested apart from the copy
        // constructor.
        CString assigned;
        assigned = original;
        EXPECT_EQ(original.GetLength(), static_cast<int>(c.text.size()));
        EXPECT_EQ(copy, c.text);
        EXPECT_EQ(assigned, c.text);
        EXPECT_EQ(copy.SharesBlockWith(original), c.shared);
        EXPECT_EQ(assigned.SharesBlockWith(original), c.shared);
        // Two texts built separately never share, however equal.
        EXPECT_FALSE(CString(c.text).SharesBlockWith(original));
    }
}

TEST(CStringStorage, MoveHandsOverTheBlockWithoutCopying) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        // Holds a second reference to a long text's block, so there is still something to compare
        // with after source and moved have given theirs away.
        const CString keep(c.text);
        {
            CString source(keep);
            // An inline text lives in the object itself, so its address changes with the move. The
            // address of a long text must stay the same.
            const char16_t* units = source.GetString();
            CString moved(std::move(source));
            EXPECT_EQ(moved, c.text);
            EXPECT_EQ(moved.SharesBlockWith(keep), c.shared);
            EXPECT_EQ(moved.GetString() == units, c.shared) << "a long text keeps its block";

            // Already owns a long text, so the move assignment has to release one block as it
            // takes over another.
            CString target(u"an earlier text to be released");
            target = std::move(moved);
            EXPECT_EQ(target, c.text);
            EXPECT_EQ(target.SharesBlockWith(keep), c.shared);

            // A moved-from text takes a new value like any other.
            source = CString(u"reused after the move");
            EXPECT_EQ(source, u"reused after the move");
        }
        // Every copy above has been destroyed once; the block must still hold keep's text.
        EXPECT_EQ(keep, c.text);
    }
}

TEST(CStringStorage, ChangingACopyLeavesTheOriginal) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        const CString original(c.text);
        CString copy(original);
        // A long text is shared at this point, so the append must leave that block alone and build
        // its result elsewhere. With eleven units, the five added ones also push an inline text
        // into a block.
        copy += u"+tail";
        EXPECT_EQ(original, c.text);
        EXPECT_EQ(copy, c.text + u"+tail");
        EXPECT_FALSE(copy.SharesBlockWith(original));

        CString emptied(original);
        // Emptying a copy gives up only its own reference; the original must still read its text.
        emptied.Empty();
        EXPECT_TRUE(emptied.IsEmpty());
        EXPECT_EQ(emptied.GetLength(), 0);
        EXPECT_EQ(original, c.text);
    }
}

TEST(CStringStorage, SelfAssignmentKeepsTheText) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        CString text(c.text);
        CString& alias = text;
        // Releasing the old text before taking the new one would lose the block here when it has
        // no other owner. Going through a reference makes the self-assignment less obvious to the
        // compiler.
        text = alias;
        EXPECT_EQ(text, c.text);
    }
}

TEST(CStringMemory, OnlyLongTextsNeedABlock) {
    coretest::FaultsOff off;
    const CString longText(u"a field well past the inline size");
    CString grown(u"VIP");
    // From here on allocations keep failing until the fault is switched off, so whatever succeeds
    // in between took no memory. longText and grown are built before this line for that reason.
    platform::faults::FailAllocationAt(1, true);

    EXPECT_THROW(
        {
            const CString another(u"another field past the inline size");
            (void)another;
        },
        CMemoryException);
    EXPECT_THROW(grown += u" and a tail past the inline size", CMemoryException);
    EXPECT_EQ(grown, std::u16string(u"VIP")) << "a failed append leaves the text";
    // Neither an inline text nor a copy of a long one asks for memory.
    const CString shortText(u"VIP-0000011");
    const CString copy(longText);
    // Four units still fit inline, so this append works although the longer one above threw.
    grown += u"!";
    platform::faults::FailAllocationAt(0);

    EXPECT_EQ(shortText, std::u16string(u"VIP-0000011"));
    EXPECT_TRUE(copy.SharesBlockWith(longText));
    EXPECT_EQ(grown, std::u16string(u"VIP!"));
}

TEST(CStringCompare, ComparesUnitByUnit) {
    struct Case {
        const char* name;
        std::u16string a;
        std::u16string b;
        std::strong_ordering order;
    };
    // Order follows the numeric value of the units and not any alphabet: the accented letter is
    // 0x00E9 and so comes after z, 0x007A, and after a plain e. The entry with a NUL is built with
    // an explicit length, since the text goes on past the NUL.
    const std::vector<Case> cases = {
        {"Same", u"VIP", u"VIP", std::strong_ordering::equal},
        {"OtherCase", u"VIP", u"vip", std::strong_ordering::less},
        {"LeadingSpace", u"VIP", u" VIP", std::strong_ordering::greater},
        {"TrailingSpace", u"VIP", u"VIP ", std::strong_ordering::less},
        {"Prefix", u"VI", u"VIP", std::strong_ordering::less},
        {"AccentedAfterAscii", u"\u00E9", u"z", std::strong_ordering::greater},
        {"PrecomposedVsCombining", u"\u00E9", u"e\u0301", std::strong_ordering::greater},
        {"LongSame", u"a field well past the inline size", u"a field well past the inline size",
         std::strong_ordering::equal},
        {"LongDiffersInLastUnit", u"a field well past the inline sizE",
         u"a field well past the inline size", std::strong_ordering::less},
        {"EmbeddedNul", std::u16string(u"a\0b", 3), u"a", std::strong_ordering::greater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString a(c.a);
        const CString b(c.b);
        const bool equal = c.order == std::strong_ordering::equal;
        EXPECT_EQ(a == b, equal);
        EXPECT_EQ(a == std::u16string_view(c.b), equal);
        EXPECT_TRUE((a <=> b) == c.order);
        // Comparing 0 with an ordering turns it round, less into greater and back, so this checks
        // that swapping the operands gives the mirrored result.
        EXPECT_TRUE((b <=> a) == (0 <=> (a <=> b)));
    }
}

TEST(CStringAccess, GetAtReturnsEachUnitAndRefusesOutsideTheText) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        const CString text(c.text);
        const int length = static_cast<int>(c.text.size());
        for (int i = 0; i < length; ++i) {
            EXPECT_EQ(text.GetAt(i), c.text[static_cast<std::size_t>(i)]);
            EXPECT_EQ(text[i], c.text[static_cast<std::size_t>(i)]);
        }
        // The index equal to the length is refused as well, so the place after the last unit
        // cannot be read this way. For the empty text that makes even index 0 invalid.
        for (int bad : {-1, length, length + 1, -1000000})
            EXPECT_THROW(text.GetAt(bad), CInvalidArgException) << bad;
        EXPECT_THROW(text[length], CInvalidArgException);
        EXPECT_THROW(text[-1], CInvalidArgException);
    }
}

TEST(CStringJoin, AppendAndConcatenate) {
    struct Case {
        const char* name;
        std::u16string head;
        std::u16string tail;
    };
    // Six and five units make 11 and stay inline; six and six make 12 and need a block.
    const std::vector<Case> cases = {
        {"EmptyBoth", u"", u""},
        {"EmptyTail", u"VIP", u""},
        {"EmptyHead", u"", u"VIP"},
        {"StaysInline", u"abcdef", u"ghijk"},
        {"CrossesInlineLimit", u"abcdef", u"ghijkl"},
        {"LongHead", u"a field well past the inline size", u"!"},
        {"SurrogatePair", u"win ", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString head(c.head);
        EXPECT_EQ(head + c.tail, c.head + c.tail);
        EXPECT_EQ(head, c.head) << "operator+ changes its operand";

        CString appended(c.head);
        appended += c.tail;
        EXPECT_EQ(appended, c.head + c.tail);
        EXPECT_EQ(appended.GetLength(), static_cast<int>(c.head.size() + c.tail.size()));
    }
}

TEST(CStringJoin, AppendingItselfDoublesTheText) {
    for (const SizedText& c : kSizedTexts) {
        SCOPED_TRACE(c.name);
        CString text(c.text);
        // The argument is a view of the text being changed, so its units must be read before the
        // old storage is overwritten or released. The eleven-unit text also moves from inline to a
        // block during this call.
        text += text.View();
        EXPECT_EQ(text, c.text + c.text);
    }
}

TEST(CStringUtf8, RoundTrips) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string units;
    };
    // A code point above U+FFFF takes four bytes in UTF-8 and two units here: F0 9F 98 80 is
    // U+1F600, held as D83D DE00. HighestCodePoint is U+10FFFF, the end of the Unicode range.
    const std::vector<Case> cases = {
        {"Empty", "", u""},
        {"Ascii", "Zoe Lee", u"Zoe Lee"},
        {"TwoByte", "Zo\xC3\xAB", u"Zo\u00EB"},
        {"ThreeByte", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"Cjk", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
        {"NonBmpIsASurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"LongMixed", "prize \xF0\x9F\x8E\x81 for Zo\xC3\xAB and \xE4\xB8\xAD",
         u"prize \U0001F381 for Zo\u00EB and \u4E2D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString text = CString::FromUtf8(c.utf8);
        EXPECT_EQ(text, c.units);
        EXPECT_EQ(text.ToUtf8(), c.utf8);
        EXPECT_EQ(CString(c.units).ToUtf8(), c.utf8);
    }
}

TEST(CStringUtf8, UnpairedSurrogatesEncodeAsReplacement) {
    // The UTF-8 form of U+FFFD, the replacement character.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(CString(u"\xD800").ToUtf8(), replacement);
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(CString(u"a\xDC00"
                      u"b")
                  .ToUtf8(),
              "a" + replacement + "b");
    // The first D83D has no low surrogate behind it and becomes a replacement. The second one
    // pairs with DE00, so the encoder must not skip it along with the first.
    EXPECT_EQ(CString(u"\xD83D\xD83D\xDE00").ToUtf8(), replacement + "\xF0\x9F\x98\x80");
}

TEST(CStringFormat, ReplacesPercentOneAndTwo) {
    struct Case {
        const char* name;
        std::u16string pattern;
        std::u16string arg1;
        std::u16string arg2;
        std::u16string expected;
    };
    // The pattern is filled in one pass: a %2 that arrives through the first argument stays as it
    // is, where replacing %1 and then %2 would give "boom". A percent sign without a 1 or 2 behind
    // it is kept.
    const std::vector<Case> cases = {
        {"Both", u"Enter an integer between %1 and %2.", u"1", u"500",
         u"Enter an integer between 1 and 500."},
        {"Reversed", u"%2 before %1", u"one", u"two", u"two before one"},
        {"Repeated", u"%1%1", u"ab", u"", u"abab"},
        {"NoArgument", u"no places", u"x", u"y", u"no places"},
        {"OtherNumbersStay", u"%3 and %0", u"x", u"y", u"%3 and %0"},
        {"PercentAtEnd", u"100%", u"x", u"y", u"100%"},
        {"ArgumentsNotExpandedAgain", u"%1", u"%2", u"boom", u"%2"},
        {"EmptyArguments", u"[%1|%2]", u"", u"", u"[|]"},
        {"LongArgument", u"Open %1?", u"a file name well past the inline size", u"",
         u"Open a file name well past the inline size?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatMessageText(CString(c.pattern), c.arg1, c.arg2), c.expected);
    }
}

TEST(CStringFormat, SecondArgumentDefaultsToEmpty) {
    EXPECT_EQ(FormatMessageText(CString(u"%1<%2>"), u"x"), u"x<>");
}

}  // namespace

TEST(CStringSetText, ReusesOnlyAnUnsharedBlockThatFits) {
    CString line(u"a line well past the inline size");
    const char16_t* block = line.GetString();
    // These 26 units fit the block that held 32, and no other string refers to it, so the text is
    // replaced in place.
    line.SetText(u"a shorter line, still long");
    EXPECT_EQ(line, u"a shorter line, still long");
    EXPECT_EQ(line.GetString(), block) << "an unshared block that fits is reused";

    const CString copy = line;
    // 27 units would fit too, but copy now refers to the same block, so line has to write its text
    // somewhere else.
    line.SetText(u"another text of some length");
    EXPECT_EQ(copy, u"a shorter line, still long") << "a copy never sees the change";
    EXPECT_EQ(line, u"another text of some length");
    EXPECT_FALSE(line.SharesBlockWith(copy));

    line.SetText(u"this text is longer than any block this string has had before");
    EXPECT_EQ(line, u"this text is longer than any block this string has had before");
    // Goes back to a text short enough to be held inline. Only text and length are checked, not
    // where the units are kept.
    line.SetText(u"short");
    EXPECT_EQ(line, u"short");
    EXPECT_EQ(line.GetLength(), 5);
}
