#pragma once
// Message boxes and the file dialog, behind one small interface: production shows the
// toolkit's dialogs; tests install a scripted one that records what was asked and answers.
#include <functional>

#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

struct MessageBoxRequest {
    CString caption;
    CString text;
    UINT type;   // MB_ flags, the icon already decided
    HWND owner;  // null when the program has no main window yet
};

struct FileDialogRequest {
    bool open;
    CString defaultExtension;
    CString fileName;
    CString filter;  // "description|patterns|...|"
    DWORD flags;
    HWND owner;
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    // Returns the id of the button pressed (IDOK for an OK box).
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    // True and the full path when a file was chosen.
    virtual bool ChooseFile(const FileDialogRequest& request, CString& path) = 0;
};

namespace platform {
Prompts& CurrentPrompts();
class ScopedPrompts {
  public:
    explicit ScopedPrompts(Prompts& prompts);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

  private:
    Prompts* m_previous;
};
}  // namespace platform

// Captioned with the application name, owned by the innermost modal window over the main
// window (the main window itself when none is open); an OK box without an
// icon of its own gets the exclamation icon. Text is always shown as plain text.
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, const CString& defaultExtension = {},
                const CString& fileName = {}, DWORD flags = 0, const CString& filter = {},
                CWnd* parent = nullptr);
    // IDOK when a file was chosen, IDCANCEL otherwise. The owner (the main window when no
    // parent is given) is disabled meanwhile.
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }

  private:
    FileDialogRequest m_request;
    CWnd* m_parent;
    CString m_path;
};
