#pragma once
// Reading a roster file into the participant pool.
//
// Line 1 is a header and is ignored; every further line is one record, in file order. A
// line is cut at every comma: the pieces between commas, empty ones included, are the
// record's fields. Nothing else has a meaning (no quoting, nothing trimmed). A line with
// no text in any field (empty, or only commas) is nobody: it is skipped, so that a draw
// never awards a blank line.
#include "platform/core/cstringarray.h"
#include "platform/core/stdiofile.h"

namespace roster {

using Record = CStringArray;
using Pool = CArray<CStringArray, const CStringArray&>;

inline constexpr INT_PTR kGrowthStep = 1024;

// Appends the fields of one data line to the record.
void CutFields(const CString& line, Record& record);

// True when no field of the line would hold any text: the line is empty or only commas.
bool IsBlankLine(const CString& line);

// Clears the pool and reads the rest of the file into it. A read failure raises
// CFileException and exhausted memory CMemoryException, leaving the records read so far.
void ReadRoster(CStdioFile& file, Pool& pool);

}  // namespace roster
