#pragma once
// Message boxes and the file dialog for tests: each request is recorded, and the answer is
// the one the test chose. Installed with platform::ScopedPrompts.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"

namespace platform::testing {

class ScriptedPrompts : public Prompts {
  public:
    // Answers for the file dialog, in order, as UTF-8 paths; nullopt cancels, and so does
    // a request with no answer left.
    std::deque<std::optional<std::string>> files;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<MessageBoxRequest> boxes;
    // Runs while a box is "open", inside its modal run.
    std::function<void(const MessageBoxRequest&)> whileBoxOpen;

    // Every box is answered with IDOK.
    int MessageBox(const MessageBoxRequest& request) override;
    bool ChooseFile(const FileDialogRequest& request, CString& path) override;
    // The boxes' texts, in order, as UTF-8.
    std::vector<std::string> BoxTexts() const;
};

}  // namespace platform::testing
