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
#include "platform/ui/backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/control_adapter.h"
#include "platform/ui/shown_text.h"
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
QIcon IconToQIcon(HICON icon);
// The icon's images, decoding them the first time.
const IconData& DecodedIcon(HICON icon);
QString ToQString(const CString& text);
CString FromQString(const QString& text);

// The text's first maxUnits units (an ellipsis marks a cut) on one line: breaks and control
// characters show as spaces.
QString ShownLine(const CString& text, std::size_t maxUnits);
// A tip that shows the text as it is, never as markup.
QString PlainToolTip(const CString& text);
// A window title that shows the text as it is (no placeholder).
QString PlainTitle(const CString& text);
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
