#pragma once
// The string table. The program registers its own strings by number; the layer's own
// texts (error and validation messages) sit under their numbers beside them, and a string
// the program registers under the same number takes their place.
#include <span>
#include <string_view>

#include "platform/core/cstring.h"
#include "platform/core/types.h"

namespace platform {

// The layer's own strings.
inline constexpr UINT IDS_PARSE_INT_RANGE = 61714;  // "Enter an integer between %1 and %2."
inline constexpr UINT IDS_PARSE_UINT = 61719;       // "Enter a positive integer."
inline constexpr UINT IDS_FAILED_TO_LAUNCH_HELP = 61698;
inline constexpr UINT IDS_INVALID_ARGUMENT = 61700;
inline constexpr UINT IDS_OUT_OF_MEMORY = 61701;
inline constexpr UINT IDS_FILE_GENERIC = 61702;  // "An unknown error occurred while accessing %1."
inline constexpr UINT IDS_UNNAMED_FILE = 61703;

struct StringEntry {
    UINT id;
    const char16_t* text;
};

// The program's table; the entries must outlive every lookup (a static array).
void RegisterStringTable(std::span<const StringEntry> entries);
// Where the executable carries the program's strings itself (the string resources of a
// Windows program), the backend names their reader, which is asked first; it gives an empty
// text for a number it has no string for. The texts must outlive every lookup.
using ModuleStringReader = std::u16string_view (*)(UINT id);
void SetModuleStringReader(ModuleStringReader reader);
// The text of string id; empty when there is none.
CString LoadString(UINT id);
bool HasString(UINT id);

}  // namespace platform
