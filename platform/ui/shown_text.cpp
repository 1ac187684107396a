/*
 * Cuts before copying, so a huge text costs no more than maxUnits.
 */
#include "platform/ui/shown_text.h"

namespace platform {

std::u16string ShownLine(std::u16string_view text, std::size_t maxUnits) {
    bool cut = false;
    if (text.size() > maxUnits) {
        std::size_t end = maxUnits;
        // A high surrogate last in the cut would lose its other half.
        if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
            --end;
        text = text.substr(0, end);
        cut = true;
    }
    std::u16string shown(text);
    for (char16_t& c : shown)
        if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0x2028 || c == 0x2029)
            c = u' ';
    // Comes on top of maxUnits: 259 can give 260.
    if (cut)
        shown += u'\u2026';
    return shown;
}

}  // namespace platform
