#pragma once
// The layer's windows on the toolkit: what a window handle refers to. Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/qt/control.h"
#include "platform/ui/wnd.h"

class CFont;
class QPainter;

struct WindowData {
    QPointer<QWidget> widget;
    std::u16string windowClass;  // u"#dialog" for a dialog
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    WindowData* parent = nullptr;
    CWnd* handler = nullptr;  // the dialog whose message map handles this window's messages
    std::vector<CWnd*> attached;
    std::unique_ptr<CWnd> generic;                      // GetDlgItem's wrapper
    std::vector<std::unique_ptr<WindowData>> children;  // in template order
    std::map<UINT_PTR, int> timers;                     // id -> clock handle
    CFont* font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    std::unique_ptr<CMenu> systemMenu;
    QPainter* painter = nullptr;  // while WM_PAINT runs
    // Null for a dialog and for a window class of no known kind.
    std::unique_ptr<platform::ControlAdapter> adapter;
};

namespace platform {
// Sends a message to a window through its handler's message map, or to a control's
// default handling; exceptions are reported here.
LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ControlDefault(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND WindowFromWidget(const QObject* object);
QWidget* WidgetOf(HWND hWnd);
// Stops the window's timers and detaches its wrappers, children first.
void ReleaseWindow(WindowData& window);
// A window's text as its title, for windows without a text of their own kind.
void SetTitleText(QWidget& widget, const CString& text);
CString TitleText(const QWidget& widget);
// The window's adapter if the window is a control of that kind whose widget still lives;
// otherwise null.
template <class Kind>
Kind* AdapterOf(HWND hWnd) {
    if (hWnd == nullptr || hWnd->adapter == nullptr || hWnd->adapter->Widget() == nullptr)
        return nullptr;
    return dynamic_cast<Kind*>(hWnd->adapter.get());
}
// True while the message flush runs: the dialogs' keyboard handling is off.
bool InMessageFlush();
}  // namespace platform
