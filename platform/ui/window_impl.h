#pragma once
// The layer's windows on the toolkit: what a window handle refers to. Private to the layer.
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class CFont;

// An icon resource, decoded on first use: loading it costs nothing at start-up.
struct IconData {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    bool decoded = false;
    std::vector<QImage> images;
    QImage standard;  // at the system's standard large size
};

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
    // List views.
    DWORD listExStyle = 0;
    std::vector<int> columnWidths;
    // Up-down controls.
    int lower = 0;
    int upper = 100;
    int pos = 0;
    WindowData* buddy = nullptr;
};

namespace platform {
// Sends a message to a window through its handler's message map, or to a control's
// default handling; exceptions are reported here.
LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void ReportException(const CException& e);
LRESULT ControlDefault(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND WindowFromWidget(const QWidget* widget);
QWidget* WidgetOf(HWND hWnd);
// Stops the window's timers and detaches its wrappers, children first.
void ReleaseWindow(WindowData& window);
QIcon IconToQIcon(HICON icon);
// The icon's images, decoding them the first time.
const IconData& DecodedIcon(HICON icon);
QString ToQString(const CString& text);
CString FromQString(const QString& text);
// True while the message flush runs: the dialogs' keyboard handling is off.
bool InMessageFlush();
void AddModalLoop(class QEventLoop* loop);
void RemoveModalLoop(class QEventLoop* loop);
bool QuitPending();
int QuitCode();
}  // namespace platform
