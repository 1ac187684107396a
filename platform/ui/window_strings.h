#pragma once
// The numbers of the texts the window layer shows: the program's string table gives the
// texts, as it gives every other text the user sees or hears.
#include "platform/core/string_table.h"

namespace platform {

// A list cell as assistive technology names it: "%1: %2", heading and text.
inline constexpr UINT IDS_ACCESSIBLE_CELL = 61720;
inline constexpr UINT IDS_ACCESSIBLE_EMPTY_CELL = 61721;  // the text of an empty cell
// The line on stderr when the display cannot be opened: "%1" is the display's name.
inline constexpr UINT IDS_DISPLAY_UNREACHABLE = 61704;
// The same when no display is named at all.
inline constexpr UINT IDS_NO_DISPLAY = 61705;

}  // namespace platform
