#include "roster/roster.h"

#include <utility>

namespace roster {

void CutFields(const CString& line, Record& record) {
    const std::u16string_view text = line.View();
    if (text.empty())
        return;
    // One pass finds the field count and whether any unit needs 16 bits, so the record
    // takes its block once.
    INT_PTR commas = 0;
    char16_t bits = 0;
    for (const char16_t unit : text) {
        commas += unit == u',';
        bits |= unit;
    }
    record.Reserve(commas + 1, static_cast<INT_PTR>(text.size()) - commas, bits > 0xFF);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(u',', start);
        record.Add(
            text.substr(start, comma == std::u16string_view::npos ? text.npos : comma - start));
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
}

void ReadRoster(CStdioFile& file, Pool& pool) {
    pool.SetSize(0, kGrowthStep);
    CString line;
    bool header = true;
    while (file.ReadString(line)) {
        if (header) {
            header = false;
            continue;
        }
        // The line is cut into a record of its own before it joins the pool, so running out
        // of memory midway leaves no half record behind; a line without fields still yields one.
        Record record;
        CutFields(line, record);
        const INT_PTR n = pool.GetSize();
        pool.SetSize(n + 1, kGrowthStep);
        pool[n] = std::move(record);
    }
}

}  // namespace roster
