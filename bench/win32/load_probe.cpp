// The roster load in the Windows build as the user waits for it: from the file chosen to
// Lumivo's main window painted. As bench/load_probe.cpp does it with the Qt build: Lumivo
// through the same entry as its executable, with prompts that choose the roster named on
// the command line and note the moment of the choice; once the main window has painted
// the probe notes it and closes the window, and the program ends as when the user closes
// it.
//   load_probe.exe <roster.csv>
#include <cstdio>
#include <string>

#include "app/lumivo_app.h"
#include "bench/chosen_roster.h"
#include "bench/win32/first_paint.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"
#include "platform/ui/prompts.h"
#include "ui/lumivo_dlg.h"

namespace {

CLumivoDlg* MainDialog() {
    return dynamic_cast<CLumivoDlg*>(AfxGetMainWnd());
}

}  // namespace

int main(int argc, char** argv) {
    const long long mainAt = bench::CounterNowNs();
    platform::PrepareProcess();
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_probe <roster.csv>\n");
        return 2;
    }
    const bench::Deadline deadline(30'000,
                                   "load_probe: Lumivo's main window was not painted in 30 s");
    bench::ChosenRoster prompts(argv[1], &bench::CounterNowNs);
    const platform::ScopedPrompts usePrompts(prompts);
    long long records = -1;
    const bench::FirstPaintWatch watch(
        [&](HWND shown) {
            CLumivoDlg* main = MainDialog();
            return prompts.chosenAt != 0 && main != nullptr && main->GetSafeHwnd() == shown;
        },
        [&](HWND shown) {
            records = MainDialog()->Pool().GetSize();
            ::PostMessageW(shown, WM_CLOSE, 0, 0);
        });
    CLumivoApp app;
    const int code = platform::RunApplication(1, argv);
    if (code != 0 || prompts.boxes != 0 || watch.ShownAt() == 0) {
        std::fprintf(stderr,
                     "load_probe: Lumivo ended with %d after %d message boxes; its main window "
                     "%s\n",
                     code, prompts.boxes, watch.ShownAt() == 0 ? "never painted" : "painted");
        return 2;
    }
    std::printf("main_ns=%lld\nchosen_ns=%lld\nshown_ns=%lld\nrecords=%lld\n", mainAt,
                prompts.chosenAt, watch.ShownAt(), records);
    return 0;
}
