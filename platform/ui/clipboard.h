#pragma once
// The system clipboard, for text.
#include "platform/core/cstring.h"
#include "platform/core/types.h"

class CWnd;

namespace platform {
// Puts the text on the clipboard in place of what it held, on behalf of the window. Lines
// end with LF in the text; the clipboard gets them as the platform ends them (CR LF on
// Windows). False when the clipboard could not be had.
bool CopyTextToClipboard(CWnd& owner, const CString& text);
}  // namespace platform
