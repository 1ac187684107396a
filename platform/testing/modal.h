#pragma once
// What a test looks at in a modal run, and the quit request it may forget between runs.
#include "platform/ui/dialog.h"

namespace platform::testing {
// A quit request waits for the next modal loop.
bool QuitRequested();
// Forgets a quit request, for a test that runs the program's start-up more than once.
void ClearQuitRequest();
// EndDialog has been called in the dialog's current modal run.
bool EndRequested(const CDialog& dialog);
}  // namespace platform::testing
