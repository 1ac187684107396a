#include "roster/roster.h"

#include <algorithm>
#include <utility>

namespace roster {

void CutFields(const CString& line, Record& record) {
    // An empty line is a record without fields, not one with a single empty field.
    if (!line.IsEmpty())
        record.AddSplit(line.View(), u',');
}

bool IsBlankLine(const CString& line) {
    const std::u16string_view text = line.View();
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit == u','; });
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
        if (IsBlankLine(line))
            continue;
        // The line is cut into a record of its own before it joins the pool, so running out
        // of memory midway leaves no half record behind.
        Record record;
        CutFields(line, record);
        const INT_PTR n = pool.GetSize();
        pool.SetSize(n + 1, kGrowthStep);
        pool[n] = std::move(record);
    }
}

}  // namespace roster
