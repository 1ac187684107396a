// Lumivo's own start-up up to its request for the roster file. The program has no hook for
// this, so the probe runs the same application object and entry with prompts of its own,
// which note the moment of the request and cancel it; the program then ends as it does
// when the user cancels.
#include <chrono>
#include <cstdio>

#include "app/lumivo_app.h"
#include "platform/ui/app.h"
#include "platform/ui/prompts.h"

namespace {

long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ProbePrompts : public Prompts {
  public:
    long long requestedAt = 0;
    int boxes = 0;

    int MessageBox(const MessageBoxRequest&) override {
        ++boxes;
        return IDOK;
    }
    bool ChooseFile(const FileDialogRequest&, CString&) override {
        if (requestedAt == 0)
            requestedAt = SteadyNowNs();
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long long mainAt = SteadyNowNs();
    ProbePrompts prompts;
    platform::ScopedPrompts scope(prompts);
    CLumivoApp app;
    const int code = platform::RunApplication(argc, argv);
    if (prompts.requestedAt == 0 || prompts.boxes != 0) {
        std::fprintf(stderr, "startup_probe: the start-up did not end at the file request\n");
        return 2;
    }
    // Steady clock times, so that the launcher can subtract its own start time.
    std::printf("main_ns=%lld\n", mainAt);
    std::printf("mark_ns=%lld\n", prompts.requestedAt);
    return code;
}
