#pragma once
// The load probes' prompts: the roster named on the command line is chosen at once and the
// moment noted on the probe's clock; a message box (a roster that failed to load) is
// counted and printed, and answered OK.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/ui/prompts.h"

namespace bench {

class ChosenRoster : public Prompts {
  public:
    ChosenRoster(std::string path, long long (*now)()) : m_path(std::move(path)), m_now(now) {}
    long long chosenAt = 0;
    int boxes = 0;

    int MessageBox(const MessageBoxRequest& request) override {
        ++boxes;
        std::fprintf(stderr, "load_probe: message box: %s\n", request.text.ToUtf8().c_str());
        return IDOK;
    }
    bool ChooseFile(const FileDialogRequest&, CString& path) override {
        path = CString::FromUtf8(m_path);
        chosenAt = m_now();
        return true;
    }

  private:
    std::string m_path;
    long long (*m_now)();
};

}  // namespace bench
