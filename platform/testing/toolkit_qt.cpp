/*
 * Passes tests' questions on to the layer's own lookup of widgets and decoded icons.
 */
#include "platform/testing/toolkit_qt.h"

#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/window.h"

namespace platform::testing {
QWidget* WidgetOf(HWND window) {
    // Without the qualifier this would call itself.
    return platform::WidgetOf(window);
}

QImage StandardIconImage(HICON icon) {
    return DecodedIcon(icon).standard;
}
}  // namespace platform::testing
