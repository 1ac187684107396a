#include "roster/roster.h"

#include <utility>

namespace roster {

void CutFields(const CString& line, Record& record) {
    // An empty line is a record without fields, not one with a single empty field.
    if (!line.IsEmpty())
        record.AddSplit(line.View(), u',');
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
