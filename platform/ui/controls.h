#pragma once
// Control wrappers. Each composes the layer's window; none inherits a toolkit widget.
#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

class CEdit : public CWnd {};

class CButton : public CWnd {};

class CStatic : public CWnd {};

class CListCtrl : public CWnd {
  public:
    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    int GetItemCount() const;
    // Returns the new row's index, or -1.
    int InsertItem(int item, const CString& text);
    BOOL SetItemText(int item, int subItem, const CString& text);
    CString GetItemText(int item, int subItem) const;
    BOOL DeleteAllItems();
};

class CSpinButtonCtrl : public CWnd {
  public:
    // Returns the previous buddy's wrapper, or null.
    CWnd* SetBuddy(CWnd* buddy);
    void SetRange(short lower, short upper);
    void GetRange(int& lower, int& upper) const;
};
