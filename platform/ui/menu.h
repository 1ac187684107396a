#pragma once
// The window menu, which stands in for the caption's system menu: opened by Alt+Space or a
// right-click on a dialog's background; the system's own items (Move, Close) come first,
// then what the program appends. A choice reaches the window as WM_SYSCOMMAND.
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
    const std::vector<Item>& GetItems() const { return m_items; }
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }

  private:
    std::vector<Item> m_items;
};
