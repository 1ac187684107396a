#pragma once
// What only the toolkit's widgets show, for tests and tools on the Qt backend: the widget
// behind a window, the image an icon draws. The shipped program does not link it.
#include "platform/ui/wnd.h"

class QImage;
class QWidget;

namespace platform::testing {
// Null for a window the layer has not made or has destroyed.
QWidget* WidgetOf(HWND window);
// The icon's image at the system's standard size, as a static or a minimised window
// draws it.
QImage StandardIconImage(HICON icon);
}  // namespace platform::testing
