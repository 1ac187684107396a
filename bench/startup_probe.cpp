// Lumivo's start-up up to its file dialog on screen. The probe is the program itself, with
// its own prompts, through the same entry as its executable: the probe only watches for
// the dialog's first frame, notes it and cancels the dialog, and the program then ends as
// it does when the user cancels.
#include <QtWidgets/QFileDialog>

#include <chrono>
#include <cstdio>

#include "app/lumivo_app.h"
#include "bench/first_frame.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    const long long mainAt = bench::SteadyNowNs();
    // As the executable's main does, first.
    platform::PrepareProcess();
    const bench::Deadline deadline(std::chrono::seconds(30),
                                   "startup_probe: Lumivo's file dialog was not on screen in 30 s");
    bench::FirstFrameWatch watch(
        [](QWidget& shown) { return qobject_cast<QFileDialog*>(&shown) != nullptr; },
        [](QWidget& shown) {
            QMetaObject::invokeMethod(static_cast<QFileDialog*>(&shown), &QDialog::reject,
                                      Qt::QueuedConnection);
        });
    CLumivoApp app;
    const int code = platform::RunApplication(argc, argv);
    if (code != 0 || watch.ShownAt() == 0 || !watch.Unexpected().isEmpty()) {
        std::fprintf(
            stderr, "startup_probe: Lumivo ended with %d; its file dialog %s%s%s\n", code,
            watch.ShownAt() == 0 ? "never showed" : "showed",
            watch.Unexpected().isEmpty() ? "" : "; also shown: ", qPrintable(watch.Unexpected()));
        return 2;
    }
    std::printf("main_ns=%lld\n", mainAt);
    std::printf("mark_ns=%lld\n", watch.ShownAt());
    return 0;
}
