// What every backend's menu keeps of its items.
#include "platform/ui/menu.h"

#include "platform/ui/winconst.h"

// Separators are passed over, since their id may equal a command's. Both state bits are replaced
// together, so MF_ENABLED clears whichever was set.
UINT CMenu::NoteEnabled(UINT id, UINT enable) {
    constexpr UINT kState = MF_GRAYED | MF_DISABLED;
    for (Item& item : m_items) {
        if ((item.flags & MF_SEPARATOR) || item.id != id)
            continue;
        const UINT before = item.flags & kState;
        item.flags = (item.flags & ~kState) | (enable & kState);
        return before;
    }
    return static_cast<UINT>(-1);
}
