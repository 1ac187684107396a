// The clipboard on the toolkit. The window system asks the running program for the text
// whenever another program pastes: it is gone with the program unless a clipboard manager
// took a copy.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/ui/clipboard.h"
#include "platform/ui/qt/plain_text.h"

namespace platform {
bool CopyTextToClipboard(CWnd&, const CString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(ToQString(text), QClipboard::Clipboard);
    return true;
}
}  // namespace platform
