#pragma once
// What the backend-free parts of the layer ask of the window backend. Private to the layer.
#include <cstddef>

#include "platform/core/exceptions.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/prompts.h"
#include "platform/ui/wnd.h"

namespace platform {
// Shows an exception that escaped a handler, as the message loop does.
void ReportException(const CException& e);
// The dialog that is the active window, or null.
CDialog* ActiveDialog();
// The code of the last quit request.
int QuitCode();
// The system's own message box and file dialog.
Prompts& SystemPrompts();
// The program's icon and bitmap bytes, as registered; null when there is none.
struct BinaryResource {
    const unsigned char* bytes;
    std::size_t size;
};
const BinaryResource* FindBinaryResource(ResourceKind kind, UINT id);
// Selects the whole text of an edit control, as a failed validation leaves it.
void SelectAllText(CWnd& edit);
}  // namespace platform
