/*
 * Checks the text built from one roster record: the readout line, the five cells of a winner's
 * row, and the tab-separated table that joins such rows. Expected values are plain UTF-16 strings;
 * MakeRecord turns them into the array type the draw functions take, and CellsOf turns a row back,
 * so comparisons and failure output stay in standard types. Most tests loop over named cases, with
 * the name in the trace. For the row, hand-written cases sit beside a sweep that works out the
 * expected cells itself, so a change to the rule must be made in both.
 */
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/draw.h"

// Found by argument-dependent lookup, so failures show the text rather than raw bytes.
inline void PrintTo(const CString& text, std::ostream* os) {
    *os << ::testing::PrintToString(std::u16string(text.View()));
}

namespace {

using Fields = std::vector<std::u16string>;
using Cells = std::array<std::u16string, 5>;

CStringArray MakeRecord(const Fields& fields) {
    CStringArray record;
    for (const auto& field : fields)
        record.Add(CString(field));
    return record;
}

// The result has five places and the loop follows the size of the input, so a row type that grows
// needs Cells to grow with it.
Cells CellsOf(const draw::WinnerCells& cells) {
    Cells out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out[i] = std::u16string(cells[i].View());
    return out;
}

TEST(IsVip, OnlyTheExactThreeCapitals) {
    struct Case {
        const char* name;
        std::u16string field;
        bool vip;
    };
    // The match is exact: no trimming, no case folding and no prefix match. The full-width letters
    // are other code units than the ASCII ones, so they don't count either.
    const std::vector<Case> cases = {
        {"Exact", u"VIP", true},           {"Lower", u"vip", false},
        {"Mixed", u"Vip", false},          {"LeadingSpace", u" VIP", false},
        {"TrailingSpace", u"VIP ", false}, {"TrailingTab", u"VIP\t", false},
        {"Longer", u"VIPS", false},        {"Empty", u"", false},
        {"FullWidth", u"ＶＩＰ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw::IsVip(CString(c.field)), c.vip);
    }
}

TEST(ReadoutText, NumberSpaceThenNameOrChineseName) {
    struct Case {
        const char* name;
        Fields fields;
        std::u16string text;
    };
    // A missing field reads as an empty one, and the separating space is there even with nothing
    // around it, so a record with no fields gives a single space. Nothing is trimmed: "  a  " and
    // " b " end up with four spaces between the letters, two trailing, the separator and one
    // leading.
    const std::vector<Case> cases = {
        {"NameWins", {u"7", u"Anna", u"安娜", u"555"}, u"7 Anna"},
        {"ChineseNameWhenNameEmpty", {u"7", u"", u"安娜"}, u"7 安娜"},
        {"TwoFields", {u"12", u"Bob"}, u"12 Bob"},
        {"VipIsJustText", {u"5", u"VIP"}, u"5 VIP"},
        {"SpacesKept", {u"  a  ", u" b "}, u"  a    b "},
        {"SpacesKeptInChineseName", {u"1", u"", u" 安 "}, u"1  安 "},
        {"NoFields", {}, u" "},
        {"OneField", {u"x"}, u"x "},
        {"NameEmptyAndNoChineseName", {u"x", u""}, u"x "},
        {"BothNamesEmpty", {u"x", u"", u""}, u"x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw::ReadoutText(MakeRecord(c.fields)), c.text);
    }
}

TEST(WinnerRow, NamedRows) {
    struct Case {
        const char* name;
        Fields fields;
        Cells cells;
    };
    // Field 4 is never shown itself; it decides whether field 5 appears. The eight letters a to h
    // therefore give a, b, c, d, f. The empty braces of the last case stand for five empty cells,
    // not for a row without cells.
    const std::vector<Case> cases = {
        {"SixFields",
         {u"1", u"Ann", u"安", u"555", u"", u"Chess"},
         {u"1", u"Ann", u"安", u"555", u"Chess"}},
        {"VipInField4EmptiesClub",
         {u"1", u"Ann", u"安", u"555", u"VIP", u"Chess"},
         {u"1", u"Ann", u"安", u"555", u""}},
        {"LowerVipInField4ShowsClub",
         {u"1", u"Ann", u"安", u"555", u"vip", u"Chess"},
         {u"1", u"Ann", u"安", u"555", u"Chess"}},
        {"FiveFieldsNoClub",
         {u"1", u"Ann", u"安", u"555", u"x"},
         {u"1", u"Ann", u"安", u"555", u""}},
        {"FiveFieldsVipNoClub",
         {u"1", u"Ann", u"安", u"555", u"VIP"},
         {u"1", u"Ann", u"安", u"555", u""}},
        {"EightFieldsShowZeroToThreeAndFive",
         {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"},
         {u"a", u"b", u"c", u"d", u"f"}},
        {"EmptyField4ShowsClub",
         {u"1", u"Ann", u"", u"", u"", u"Go"},
         {u"1", u"Ann", u"", u"", u"Go"}},
        {"VipInField0Shows", {u"VIP", u"Ann"}, {u"VIP", u"Ann", u"", u"", u""}},
        {"VipInField2Hidden", {u"1", u"Ann", u"VIP", u"555"}, {u"1", u"Ann", u"", u"555", u""}},
        {"VipInField5ShowsUnderClub",
         {u"1", u"Ann", u"安", u"555", u"", u"VIP"},
         {u"1", u"Ann", u"安", u"555", u"VIP"}},
        {"NoFields", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellsOf(draw::WinnerRow(MakeRecord(c.fields))), c.cells);
    }
}

// Every field count from 0 to 8 with "VIP" nowhere or in each of fields 0 to 5, checked
// against the rule cell by cell: No is field 0 always; Name, Chn Name and Tel are fields
// 1 to 3 unless missing or "VIP"; Club is field 5 unless field 4 is "VIP" or field 4 or
// 5 is missing.
TEST(WinnerRow, TheRowRuleForEveryLengthAndVipPlace) {
    for (int n = 0; n <= 8; ++n) {
        for (int vip = -1; vip <= 5; ++vip) {
            // A place past the end would repeat the run without "VIP". The value -1 always passes,
            // so even the empty record is checked once.
            if (vip >= n)
                continue;
            SCOPED_TRACE(std::to_string(n) + " fields, VIP in field " + std::to_string(vip));
            Fields fields;
            // Each field carries its own index, f0, f1 and so on, so a cell taken from the wrong
            // field can't match by chance. One digit is enough while n stays at 8 or below.
            for (int i = 0; i < n; ++i)
                fields.push_back(i == vip ? u"VIP" : u"f" + std::u16string(1, char16_t(u'0' + i)));
            const auto present = [&](int i) { return i < n; };
            const auto shown = [&](int i) { return present(i) && i != vip; };
            Cells expected;
            // This asks for presence alone, because "VIP" in field 0 is shown like any other text.
            if (present(0))
                expected[0] = fields[0];
            for (int c = 1; c <= 3; ++c) {
                if (shown(c))
                    expected[static_cast<std::size_t>(c)] = fields[static_cast<std::size_t>(c)];
            }
            // The two fields are tested differently on purpose. With six fields, "VIP" in field 4
            // empties the cell although f5 exists, while "VIP" in field 5 is itself the cell's
            // text.
            if (shown(4) && present(5))
                expected[4] = fields[5];
            EXPECT_EQ(CellsOf(draw::WinnerRow(MakeRecord(fields))), expected);
        }
    }
}

// The copied table: every line ends with LF, cells are parted by TAB, and nothing inside a
// cell can add a column or a line.
TEST(WinnersTable, OneLinePerRowAndTheShapeHolds) {
    const auto cells = [](std::u16string a, std::u16string b, std::u16string c, std::u16string d,
                          std::u16string e) {
        return draw::WinnerCells{CString(a), CString(b), CString(c), CString(d), CString(e)};
    };
    const draw::WinnerCells headings = cells(u"No", u"Name", u"Chn Name", u"Tel", u"Club");
    const std::u16string header = u"No\tName\tChn Name\tTel\tClub\n";
    struct Case {
        const char* name;
        std::vector<draw::WinnerCells> rows;
        std::u16string table;
    };
    // Each TAB, CR or LF in a cell becomes one space, with no merging: "a\r\nb" gets two spaces
    // and a lone "\r" becomes a cell of one space. Four TABs per line therefore hold even when the
    // cells are empty. The literals with \x0B are split because the hex escape would otherwise
    // take the following b as another digit.
    const std::vector<Case> cases = {
        {"no rows: the header alone", {}, header},
        {"empty cells keep their place",
         {cells(u"3", u"", u"", u"", u"")},
         header + u"3\t\t\t\t\n"},
        {"rows in the order given",
         {cells(u"2", u"", u"王芳", u"555", u"书法社"), cells(u"1", u"Ann", u"", u"", u"")},
         header + u"2\t\t王芳\t555\t书法社\n1\tAnn\t\t\t\n"},
        {"TAB, CR and LF inside a cell become spaces",
         {cells(u"\t5", u"Ann\nLee", u"a\r\nb", u"\r", u"x\t\ty\n")},
         header + u" 5\tAnn Lee\ta  b\t \tx  y \n"},
        {"other control characters stay",
         {cells(u"6",
                u"a\x0B"
                u"b",
                u"\x1F", u"", u"\x01")},
         header + u"6\ta\x0B"
                  u"b\t\x1F\t\t\x01\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::u16string(draw::WinnersTable(headings, c.rows).View()), c.table);
    }
}

}  // namespace
