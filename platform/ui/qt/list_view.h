#pragma once
// A list view (SysListView32) in report mode. Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QTreeWidget>

#include <vector>

#include "platform/ui/qt/control.h"

namespace platform {

class ListView : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    void focusInEvent(QFocusEvent* e) override;
    // Tells the dialog of the key (LVN_KEYDOWN), then handles it as a list view does, which
    // copies nothing by itself.
    void keyPressEvent(QKeyEvent* e) override;
};

class ListAdapter final : public ControlAdapter {
  public:
    ListAdapter(const WindowData& window, QWidget* parent);

    QWidget* Widget() const override { return m_list; }
    // LVM_SETEXTENDEDLISTVIEWSTYLE.
    std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool MenuKeysOpenWindowMenu() const override { return true; }
    void Placed() override;

    // Returns the new column's index.
    int InsertColumn(int column, const CString& heading, int width);
    // What LVM_SETEXTENDEDLISTVIEWSTYLE made of it.
    DWORD ExtendedStyle() const { return m_extendedStyle; }
    int ItemCount() const;
    // Returns the new row's index.
    int InsertItem(int item, const CString& text);
    bool SetItemText(int item, int subItem, const CString& text);
    CString ItemText(int item, int subItem) const;
    void DeleteAllItems();

  private:
    QPointer<ListView> m_list;
    DWORD m_extendedStyle = 0;
    std::vector<int> m_columnWidths;
};

}  // namespace platform
