#pragma once
// What the backend-free parts of the layer ask of the window backend. Private to the layer.
#include "platform/ui/prompts.h"
#include "platform/ui/wnd.h"

namespace platform {
// The system's own message box and file dialog.
Prompts& SystemPrompts();
// Selects the whole text of an edit control, as a failed validation leaves it.
void SelectAllText(CWnd& edit);
}  // namespace platform
