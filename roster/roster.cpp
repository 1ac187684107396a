#include "roster/roster.h"

#include <new>
#include <utility>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"

namespace roster {

void CutFields(std::string_view line, Record& record) {
    // An empty line is a record without fields, not one with a single empty field.
    if (!line.empty())
        record.AddSplit(line, ',');
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(',') == std::string_view::npos;
}

void ReadRoster(CStdioFile& file, Pool& pool) {
    pool.SetSize(0, kGrowthStep);
    // Every line goes into a record of its own, so the records take about the text's size.
    const platform::PackedSpansAhead ahead(file.ExpectedTextBytes());
    std::string_view line;
    bool header = true;
    while (file.ReadLineUtf8(line)) {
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
        pool.Add(std::move(record));
    }
}

Loaded LoadFile(const CString& path, Pool& pool) {
    try {
        TextStreamPtr stream;
        if (_wfopen_s(&stream, path, u"rt,ccs=UTF-8") != 0)
            return Loaded::NotOpened;
        CStdioFile file(std::move(stream));
        ReadRoster(file, pool);
        return Loaded::Whole;
    } catch (const CFileException&) {
        // Each of these ends the reading part-way (or the open, for want of memory).
    } catch (const CMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    pool.SetSize(0, kGrowthStep);
    return Loaded::Incomplete;
}

}  // namespace roster
