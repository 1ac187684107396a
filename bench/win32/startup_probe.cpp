// The Windows build's start-up up to its open dialog painted: Lumivo with its own prompts
// through the same entry as its executable. The probe only watches for the dialog's first
// paint, notes it and cancels the dialog; the program then ends as when the user cancels.
#include <cstdio>

#include "app/lumivo_app.h"
#include "bench/win32/first_paint.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    const long long mainAt = bench::CounterNowNs();
    platform::PrepareProcess();
    const bench::Deadline deadline(30'000,
                                   "startup_probe: Lumivo's open dialog was not painted in 30 s");
    const bench::FirstPaintWatch watch(
        bench::IsOpenDialog, [](HWND shown) { ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0); });
    CLumivoApp app;
    const int code = platform::RunApplication(argc, argv);
    if (code != 0 || watch.ShownAt() == 0) {
        std::fprintf(stderr, "startup_probe: Lumivo ended with %d; its open dialog %s\n", code,
                     watch.ShownAt() == 0 ? "never painted" : "painted");
        return 2;
    }
    std::printf("main_ns=%lld\nmark_ns=%lld\n", mainAt, watch.ShownAt());
    return 0;
}
