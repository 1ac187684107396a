#include "roster/roster.h"

#include <algorithm>
#include <utility>

namespace roster {

void CutFields(const CString& line, Record& record) {
    const std::u16string_view text = line.View();
    if (text.empty())
        return;
    // The field count is known up front, so the record's room is taken once.
    record.Reserve(record.GetSize() + std::count(text.begin(), text.end(), u',') + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(u',', start);
        record.Add(CString(
            text.substr(start, comma == std::u16string_view::npos ? text.npos : comma - start)));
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
