#pragma once
// Control wrappers. Each composes the layer's window; none inherits a toolkit widget.
#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

class CEdit : public CWnd {
  public:
    // Selects units start .. end - 1; end -1 means to the end of the text.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    BOOL GetReadOnly() const;
};

class CButton : public CWnd {
  public:
    void Click();
};

class CStatic : public CWnd {};

class CListCtrl : public CWnd {
  public:
    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    DWORD GetExtendedStyle() const;
    int GetItemCount() const;
    // Returns the new row's index, or -1.
    int InsertItem(int item, const CString& text);
    BOOL SetItemText(int item, int subItem, const CString& text);
    CString GetItemText(int item, int subItem) const;
    BOOL DeleteAllItems();
    int GetColumnCount() const;
    CString GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;
};

class CSpinButtonCtrl : public CWnd {
  public:
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // One step as a click on an arrow gives it: +1 up, -1 down.
    void Step(int delta);
};
