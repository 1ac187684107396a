#pragma once
// Reading a roster file into the participant pool.
//
// Line 1 is a header and is ignored; every further line is one record, in file order. A
// line is cut at every comma: the pieces between commas, empty ones included, are the
// record's fields. Nothing else has a meaning (no quoting, nothing trimmed). A line with
// no text in any field (empty, or only commas) is nobody: it is skipped, so that a draw
// never awards a blank line.
#include <cstddef>
#include <string_view>

#include "platform/core/cstringarray.h"
#include "platform/core/stdiofile.h"

namespace roster {

using Record = CStringArray;
using Pool = CArray<CStringArray, const CStringArray&>;

inline constexpr INT_PTR kGrowthStep = 1024;

// Lines are handled as the reader gives them, in UTF-8, and stored so: the comma is one byte
// in UTF-8 and never part of another character's.

// Appends the fields of one data line to the record.
void CutFields(std::string_view line, Record& record);

// True when no field of the line would hold any text: the line is empty or only commas.
bool IsBlankLine(std::string_view line);

// Clears the pool and reads the rest of the file into it. A read failure raises
// CFileException and exhausted memory CMemoryException, leaving the records read so far.
// A large file is read in parts by several threads at once, as many as it and the cores
// make worth it; the pool ends as it would from reading in one go.
void ReadRoster(CStdioFile& file, Pool& pool);
// The same in at most `parts` parts by at most `threads` threads (either 1: in one go).
void ReadRoster(CStdioFile& file, Pool& pool, std::size_t parts, unsigned threads);

// How loading a roster file ended.
enum class Loaded {
    Whole,       // every record is in the pool
    NotOpened,   // the file could not be opened; the pool is as it was
    Incomplete,  // reading failed or memory ran out part-way; the pool is empty
};

// Opens the file at path as text and reads it into the pool, closing it whichever way the
// reading ends. A roster read only in part is not kept: a draw from it would leave some
// participants no chance at all.
Loaded LoadFile(const CString& path, Pool& pool);

}  // namespace roster
