#pragma once
// The window-free rules of a draw: the fair index, and what a record looks like in the
// readout and in the winners list.
#include <array>
#include <vector>

#include "platform/core/cstringarray.h"

namespace draw {

// A pool index from the run-time generator in which every index 0 .. size - 1 has the
// same chance, whatever the size (size > 0): enough 15-bit outputs are joined for the
// size, and draws from the uneven top of their range are thrown back.
INT_PTR FairIndex(INT_PTR size);

// A field reads "VIP" only when its whole text is exactly these three capitals.
bool IsVip(const CString& field);

// Field 0, a space, then field 1, or field 2 when field 1 is empty. A missing field reads
// as empty text.
CString ReadoutText(const CStringArray& record);

// The five cells of a winner's row (No, Name, Chn Name, Tel, Club): fields 0 to 3, then
// field 5 under Club. Name, Chn Name and Tel stay empty when their field is missing or
// "VIP"; Club stays empty when field 4 is "VIP" or field 4 or 5 is missing (field 4 is
// the marker, never shown). Field 0 always shows.
using WinnerCells = std::array<CString, 5>;
WinnerCells WinnerRow(const CStringArray& record);

// The winners list as text to paste elsewhere: the headings, then each row, a TAB between
// cells and a LF after every line. A TAB, CR or LF inside a cell becomes a space, so a
// spreadsheet gets the same table back.
CString WinnersTable(const WinnerCells& headings, const std::vector<WinnerCells>& rows);

}  // namespace draw
