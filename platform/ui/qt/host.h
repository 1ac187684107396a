#pragma once
// The toolkit widgets behind the layer's windows. Private to the layer.
#include <QtWidgets/QWidget>

#include "platform/ui/qt/window.h"

namespace platform {

// A dialog's top-level window: turns toolkit events into messages, in one place.
class DialogHost : public QWidget {
  public:
    DialogHost(WindowData& window, QWidget* owner);
    WindowData& Window() const { return m_window; }
    enum class OpenedBy { Pointer, Keyboard };
    // Opens the window menu at a global position. Opened from the keyboard, its first item
    // is current at once, as the system's menu is: a screen reader names it, and the arrow
    // keys move on from there.
    void OpenWindowMenu(QPoint at, OpenedBy by);
    // Draws as the default the push button that Enter would press: the focused push
    // button, otherwise the dialog's default button.
    void UpdateDefaultButton();

  protected:
    bool event(QEvent* e) override;
    // On every control: the window menu's keys, before the control can take them.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    WindowData& m_window;
};

}  // namespace platform
