#pragma once
// The window's system menu: the caption's own on Windows; elsewhere a window menu of the
// layer, opened by Alt+Space or a right-click on a dialog's background. The system's own
// items (Move, Close) come first, then what the program appends. A choice reaches the
// window as WM_SYSCOMMAND.
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/types.h"

class CWnd;

class CMenu {
  public:
    struct Item {
        UINT flags;
        UINT_PTR id;
        CString text;
    };
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const CString& text = {});
    // Greys (MF_GRAYED) or enables (MF_ENABLED) the item of that command; returns its
    // state before, or (UINT)-1 when the menu has no such item.
    UINT EnableMenuItem(UINT id, UINT enable);
    const std::vector<Item>& GetItems() const { return m_items; }
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The system's own menu that the items also go to, where the backend has one.
    void* m_handle = nullptr;

  private:
    // The item's own record of it, for every backend.
    UINT NoteEnabled(UINT id, UINT enable);

    std::vector<Item> m_items;
};
