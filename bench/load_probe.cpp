// The roster load as the user waits for it: from the file chosen to Lumivo's main window
// on screen. The probe is the program itself through the same entry as its executable,
// with prompts of its own that choose the roster named on the command line and note the
// moment of the choice; it then notes the main window's first frame on screen and closes
// the window, and the program ends as it does when the user closes it.
//   load_probe <roster.csv>
#include <QtWidgets/QWidget>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/lumivo_app.h"
#include "bench/chosen_roster.h"
#include "bench/first_frame.h"
#include "platform/process/process.h"
#include "platform/testing/toolkit_qt.h"
#include "platform/ui/app.h"
#include "platform/ui/prompts.h"
#include "ui/lumivo_dlg.h"

namespace {

CLumivoDlg* MainDialog() {
    return dynamic_cast<CLumivoDlg*>(AfxGetMainWnd());
}

}  // namespace

int main(int argc, char** argv) {
    const long long mainAt = bench::SteadyNowNs();
    // As the executable's main does, first.
    platform::PrepareProcess();
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_probe <roster.csv>\n");
        return 2;
    }
    const bench::Deadline deadline(std::chrono::seconds(30),
                                   "load_probe: Lumivo's main window was not on screen in 30 s");
    bench::ChosenRoster prompts(argv[1], &bench::SteadyNowNs);
    const platform::ScopedPrompts usePrompts(prompts);
    long long records = -1;
    bench::FirstFrameWatch watch(
        [&](QWidget& shown) {
            // The main window, once the roster is chosen: it shows only after the load.
            CLumivoDlg* main = MainDialog();
            return prompts.chosenAt != 0 && main != nullptr &&
                   platform::testing::WidgetOf(main->GetSafeHwnd()) == &shown;
        },
        [&](QWidget&) {
            CLumivoDlg* main = MainDialog();
            records = main->Pool().GetSize();
            main->PostMessage(WM_CLOSE);
        });
    CLumivoApp app;
    // The toolkit sees the program's name alone, as it would in the executable.
    const int code = platform::RunApplication(1, argv);
    if (code != 0 || prompts.boxes != 0 || watch.ShownAt() == 0 || !watch.Unexpected().isEmpty()) {
        std::fprintf(
            stderr,
            "load_probe: Lumivo ended with %d after %d message boxes; its main window "
            "%s%s%s\n",
            code, prompts.boxes, watch.ShownAt() == 0 ? "never showed" : "showed",
            watch.Unexpected().isEmpty() ? "" : "; also shown: ", qPrintable(watch.Unexpected()));
        return 2;
    }
    std::printf("main_ns=%lld\n", mainAt);
    std::printf("chosen_ns=%lld\n", prompts.chosenAt);
    std::printf("shown_ns=%lld\n", watch.ShownAt());
    std::printf("records=%lld\n", records);
    return 0;
}
