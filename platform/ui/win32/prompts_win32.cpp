// The system's message box and open-file dialog.
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/prompts.h"
#include "platform/ui/win32/window.h"

#include <commdlg.h>

using platform::win32::Wide;

namespace {

HWND VisibleOwner(HWND owner) {
    return owner != nullptr && ::IsWindowVisible(owner) ? owner : nullptr;
}

class SystemDialogs : public Prompts {
  public:
    int MessageBox(const MessageBoxRequest& request) override {
        return ::MessageBoxW(VisibleOwner(request.owner), Wide(request.text).c_str(),
                             Wide(request.caption).c_str(), request.type);
    }

    bool ChooseFile(const FileDialogRequest& request, CString& path) override {
        // "description|patterns|...||" with NULs in place of the bars, as the dialog reads it.
        std::wstring filter = Wide(request.filter);
        for (wchar_t& c : filter)
            if (c == L'|')
                c = L'\0';
        filter.push_back(L'\0');
        std::wstring file(32768, L'\0');
        const auto name = request.fileName.View().substr(0, file.size() - 1);
        std::copy(name.begin(), name.end(), file.begin());

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = VisibleOwner(request.owner);
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<DWORD>(file.size());
        const std::wstring extension = Wide(request.defaultExtension);
        dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        // The program's flags; the chosen file joins no recent-documents list, and the
        // working folder stays where it was.
        dialog.Flags = request.flags | OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY |
                       OFN_DONTADDTORECENT | OFN_NOCHANGEDIR;
        const BOOL chosen =
            request.open ? ::GetOpenFileNameW(&dialog) : ::GetSaveFileNameW(&dialog);
        if (!chosen)
            return false;
        path = CString(reinterpret_cast<const char16_t*>(file.c_str()));
        return true;
    }
};

}  // namespace

namespace platform {
HWND ModalOwner(HWND main) {
    // The system's own answer: the popup last active over the main window, which is the
    // innermost modal dialog while one runs; the main window itself otherwise.
    const HWND popup = main != nullptr ? ::GetLastActivePopup(main) : nullptr;
    return popup != nullptr ? popup : main;
}

Prompts& SystemPrompts() {
    static SystemDialogs prompts;
    return prompts;
}
}  // namespace platform
