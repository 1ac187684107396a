/*
 * Requests are stored before they are answered, so a test also sees the cancelled ones, and file
 * answers are used up from the front of the queue.
 */
#include "platform/testing/scripted_prompts.h"

namespace platform::testing {

int ScriptedPrompts::MessageBox(const MessageBoxRequest& request) {
    boxes.push_back(request);
    if (whileBoxOpen)
        whileBoxOpen(request);
    return IDOK;
}

bool ScriptedPrompts::ChooseFile(const FileDialogRequest& request, CString& path) {
    fileRequests.push_back(request);
    if (files.empty())
        return false;
    const std::optional<std::string> answer = files.front();
    files.pop_front();
    // A cancelled request leaves path as it was, though its nullopt is used up.
    if (!answer)
        return false;
    path = CString::FromUtf8(*answer);
    return true;
}

std::vector<std::string> ScriptedPrompts::BoxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes)
        texts.push_back(box.text.ToUtf8());
    return texts;
}

}  // namespace platform::testing
