#pragma once
// What belongs to the whole process rather than to its windows.

namespace platform {

// For the executable's main, before anything else. A crash ends the process without a core
// file, a report or the system's error dialog, and says so when memory has run out (see
// ending.h); threads reserve little address space; libraries load from the system's
// folders; and where the kernel can enforce it the process and whatever it starts can
// write no file at all.
void PrepareProcess();

}  // namespace platform
