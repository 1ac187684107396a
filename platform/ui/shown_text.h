#pragma once
// How much of a long outside text the windows show: laying out megabytes of text would stall
// the window, and no control shows more than a line's start of it anyway. The whole text
// stays the program's: the layer gives it back from GetWindowText and GetItemText.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kEditShownUnits = 1024;
inline constexpr std::size_t kCellShownUnits = 259;
inline constexpr std::size_t kToolTipUnits = 1024;

// The text's first maxUnits units (an ellipsis marks a cut, never inside a surrogate pair)
// on one line, as a single-line edit shows it: line and paragraph breaks and control
// characters other than the tab stand as spaces.
std::u16string ShownLine(std::u16string_view text, std::size_t maxUnits);

}  // namespace platform
