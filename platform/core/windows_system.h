#pragma once
// The system's headers, for Windows builds only, with the few macros that would rename the
// layer's own members taken back: otherwise a member such as CWnd::SendMessage would be
// SendMessageW in the files that see the system's headers and SendMessage in the rest.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef STRICT
#define STRICT
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>

#undef AppendMenu
#undef DrawText
#undef GetObject
#undef GetWindowText
#undef LoadBitmap
#undef LoadIcon
#undef LoadString
#undef MessageBox
#undef PostMessage
#undef SendMessage
#undef SetWindowText
