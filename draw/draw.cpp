/*
 * Picks pool indexes without bias and turns records into text. Records may be short: fields are
 * checked against the record's size before they are read, and a missing one becomes empty text.
 * The rows that WinnerRow makes are what WinnersTable joins, cleaning separators out of the cells
 * on the way.
 */
#include "draw/draw.h"

#include <cstdint>
#include <string>

#include "platform/core/crt.h"

namespace draw {
namespace {
CString FieldOrEmpty(const CStringArray& record, INT_PTR index) {
    return index < record.GetSize() ? record[index] : CString();
}

void AppendLine(std::u16string& text, const WinnerCells& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            text += u'\t';
        // Only the text from here on is searched, so the TABs already put between cells survive.
        const std::size_t from = text.size();
        text += cells[c].View();
        for (std::size_t i = from; i < text.size(); ++i)
            if (text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')
                text[i] = u' ';
    }
    text += u'\n';
}
}  // namespace

// For size 1000 one output is enough: span is 32768 and limit 32000, so each index has 32 values.
// 31999 gives 999, while 32000 to 32767 are drawn again, as they would favour 0 to 767.
INT_PTR FairIndex(INT_PTR size) {
    if (size <= 1)
        return 0;
    const auto range = static_cast<std::uint64_t>(size);
    int chunks = 1;
    while ((std::uint64_t{1} << (15 * chunks)) < range)
        ++chunks;
    const std::uint64_t span = std::uint64_t{1} << (15 * chunks);
    const std::uint64_t limit = span - span % range;
    for (;;) {
        std::uint64_t value = 0;
        for (int i = 0; i < chunks; ++i)
            value = (value << 15) | static_cast<std::uint64_t>(crt::rand());
        if (value < limit)
            return static_cast<INT_PTR>(value % range);
    }
}

bool IsVip(const CString& field) {
    return field == u"VIP";
}

CString ReadoutText(const CStringArray& record) {
    const CString second = FieldOrEmpty(record, 1);
    return FieldOrEmpty(record, 0) + u" " +
           (second.IsEmpty() ? FieldOrEmpty(record, 2) : second).View();
}

WinnerCells WinnerRow(const CStringArray& record) {
    WinnerCells cells;
    const INT_PTR n = record.GetSize();
    cells[0] = FieldOrEmpty(record, 0);
    for (INT_PTR c = 1; c <= 4; ++c) {
        const INT_PTR test = c;
        // The last column tests field 4 but shows field 5, so a record of five fields leaves it
        // empty.
        const INT_PTR source = c == 4 ? 5 : c;
        if (test < n && !IsVip(record[test]) && source < n)
            cells[static_cast<std::size_t>(c)] = record[source];
    }
    return cells;
}

CString WinnersTable(const WinnerCells& headings, const std::vector<WinnerCells>& rows) {
    std::size_t units = 0;
    // The extra unit per cell is its TAB, or the LF after the last one.
    for (const WinnerCells& row : rows)
        for (const CString& cell : row)
            units += static_cast<std::size_t>(cell.GetLength()) + 1;
    std::u16string text;
    text.reserve(units + 64);
    AppendLine(text, headings);
    for (const WinnerCells& row : rows)
        AppendLine(text, row);
    return CString(text);
}

}  // namespace draw
