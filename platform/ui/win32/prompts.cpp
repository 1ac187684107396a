// The system's message box and file dialog (the common item dialog).
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/prompts.h"
#include "platform/ui/win32/subclass.h"
#include "platform/ui/win32/window.h"

#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;
using platform::win32::Wide;

namespace {

HWND VisibleOwner(HWND owner) {
    return owner != nullptr && ::IsWindowVisible(owner) ? owner : nullptr;
}

// The dialog keeps the folder last visited and its size under this id, not under the
// program's name; that state is cleared before and after every use, so the dialog always
// starts where the system starts it and leaves nothing of the choice behind.
constexpr GUID kDialogClient = {
    0x2f3ddcc6, 0xdb64, 0x42c1, {0x8b, 0x83, 0x70, 0x05, 0x93, 0xe2, 0xa0, 0x61}};

// COM for the dialog, on this thread, for as long as the object lives.
class ComApartment {
  public:
    ComApartment()
        : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT m_result;
};

// One name and pattern pair of the dialog's file types (the system's struct).
using FileType = COMDLG_FILTERSPEC;

// "description|patterns|...||" as the dialog's list of name and pattern pairs.
class FileTypeList {
  public:
    explicit FileTypeList(const CString& filter) {
        std::wstring text = Wide(filter);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t bar = text.find(L'|', start);
            const std::size_t end = bar == std::wstring::npos ? text.size() : bar;
            m_texts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        for (std::size_t i = 0; i + 1 < m_texts.size() && !m_texts[i].empty(); i += 2)
            m_types.push_back({m_texts[i].c_str(), m_texts[i + 1].c_str()});
    }
    UINT Count() const { return static_cast<UINT>(m_types.size()); }
    const FileType* Types() const { return m_types.data(); }

  private:
    std::vector<std::wstring> m_texts;
    std::vector<FileType> m_types;
};

// The program's OFN_ flags as the item dialog's options. The dialog's own defaults that
// the program did not ask for go: a typed name of a missing file is returned like any
// other, and the caller's open then fails.
FILEOPENDIALOGOPTIONS Options(FILEOPENDIALOGOPTIONS defaults, DWORD flags) {
    struct Pair {
        DWORD flag;
        FILEOPENDIALOGOPTIONS option;
    };
    static constexpr Pair kPairs[] = {
        {OFN_FILEMUSTEXIST, FOS_FILEMUSTEXIST},
        {OFN_PATHMUSTEXIST, FOS_PATHMUSTEXIST},
        {OFN_OVERWRITEPROMPT, FOS_OVERWRITEPROMPT},
        {OFN_CREATEPROMPT, FOS_CREATEPROMPT},
        {OFN_NOREADONLYRETURN, FOS_NOREADONLYRETURN},
        {OFN_NOTESTFILECREATE, FOS_NOTESTFILECREATE},
        {OFN_NOVALIDATE, FOS_NOVALIDATE},
        {OFN_SHAREAWARE, FOS_SHAREAWARE},
        {OFN_NODEREFERENCELINKS, FOS_NODEREFERENCELINKS},
        {OFN_FORCESHOWHIDDEN, FOS_FORCESHOWHIDDEN},
    };
    FILEOPENDIALOGOPTIONS options = defaults & ~FOS_ALLOWMULTISELECT;
    for (const Pair& pair : kPairs)
        options = (flags & pair.flag) ? options | pair.option : options & ~pair.option;
    // File system paths only; the choice joins no recent-documents list, and the working
    // folder stays where it was.
    return options | FOS_FORCEFILESYSTEM | FOS_DONTADDTORECENT | FOS_NOCHANGEDIR;
}

HRESULT Prepare(IFileDialog& dialog, const FileDialogRequest& request) {
    FILEOPENDIALOGOPTIONS defaults = 0;
    HRESULT result = dialog.GetOptions(&defaults);
    if (SUCCEEDED(result))
        result = dialog.SetOptions(Options(defaults, request.flags));
    const FileTypeList filter(request.filter);
    if (SUCCEEDED(result) && filter.Count() > 0)
        result = dialog.SetFileTypes(filter.Count(), filter.Types());
    if (SUCCEEDED(result) && filter.Count() > 0)
        result = dialog.SetFileTypeIndex(1);
    const std::wstring extension = Wide(request.defaultExtension);
    if (SUCCEEDED(result) && !extension.empty())
        result = dialog.SetDefaultExtension(extension.c_str());
    const std::wstring name = Wide(request.fileName);
    if (SUCCEEDED(result) && !name.empty())
        result = dialog.SetFileName(name.c_str());
    // Without an id of its own the dialog keeps its state under the program's name.
    if (SUCCEEDED(result))
        result = dialog.SetClientGuid(kDialogClient);
    if (SUCCEEDED(result))
        dialog.ClearClientData();
    return result;
}

// The dialogs' own path handling overflows on a typed name longer than the old 260-character
// limit (seen under Wine: a page fault in comdlg32 on OK). While the dialog runs, its OK is
// looked at first: such a name is taken as the choice, as the dialog would return it, and the
// dialog is closed; the caller's open then decides, as for any other name.
class LongNameGuard {
  public:
    explicit LongNameGuard(IFileDialog& dialog, const std::wstring& extension)
        : m_dialog(dialog), m_extension(extension) {
        s_current = this;
        m_hook = ::SetWindowsHookExW(WH_CBT, &LongNameGuard::Hook, nullptr, ::GetCurrentThreadId());
    }
    ~LongNameGuard() {
        if (m_hook != nullptr)
            ::UnhookWindowsHookEx(m_hook);
        if (m_window != nullptr)
            platform::win32::RemoveSubclass<&LongNameGuard::Subclass>(m_window);
        s_current = nullptr;
    }
    LongNameGuard(const LongNameGuard&) = delete;
    LongNameGuard& operator=(const LongNameGuard&) = delete;

    // The name taken by the guard, empty when the dialog made the choice itself.
    const std::wstring& Taken() const { return m_taken; }

  private:
    static constexpr HRESULT kTaken = HRESULT_FROM_WIN32(ERROR_CANCELLED);

    // The first top-level dialog window this thread makes while the guard lives is the file
    // dialog. The hook goes as soon as it has it: every window the dialog then makes, and
    // every activation and focus change, would pass through it (under Wine, calls to the
    // window server each time).
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        LongNameGuard* guard = s_current;
        if (code == HCBT_CREATEWND && guard != nullptr && guard->m_window == nullptr &&
            !(reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->style & WS_CHILD)) {
            const auto window = reinterpret_cast<HWND>(wParam);
            wchar_t kind[16] = {};
            ::GetClassNameW(window, kind, 16);
            if (std::wstring(kind) == L"#32770" &&
                platform::win32::AddSubclass<&LongNameGuard::Subclass>(window)) {
                guard->m_window = window;
                ::UnhookWindowsHookEx(std::exchange(guard->m_hook, nullptr));
            }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static LRESULT Subclass(WNDPROC next, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        LongNameGuard* guard = s_current;
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK && guard != nullptr &&
            guard->TakeLongName(window))
            return 0;
        return ::CallWindowProcW(next, window, message, wParam, lParam);
    }

    bool TakeLongName(HWND window) {
        HWND box = ::GetDlgItem(window, cmb13);
        if (box == nullptr)
            box = ::GetDlgItem(window, edt1);
        const int length = box != nullptr ? ::GetWindowTextLengthW(box) : 0;
        if (length < MAX_PATH)
            return false;
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        name.resize(static_cast<std::size_t>(::GetWindowTextW(box, name.data(), length + 1)));
        if (name.size() > 2 && name.front() == L'"' && name.back() == L'"')
            name = name.substr(1, name.size() - 2);
        const bool absolute = name.size() > 2 && (name.compare(0, 2, L"\\\\") == 0 ||
                                                  (name[1] == L':' && name[2] == L'\\'));
        if (!absolute)
            name = Folder() + L"\\" + name;
        const std::size_t last = name.find_last_of(L"\\/");
        const std::size_t dot = name.find_last_of(L'.');
        if (!m_extension.empty() && (dot == std::wstring::npos || dot < last))
            name += L"." + m_extension;
        m_taken = name;
        m_dialog.Close(kTaken);
        return true;
    }

    // The folder the dialog shows, for a long name typed relative to it.
    std::wstring Folder() {
        ComPtr<IShellItem> folder;
        PWSTR path = nullptr;
        if (FAILED(m_dialog.GetFolder(&folder)) ||
            FAILED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path)))
            return {};
        std::wstring text = path;
        ::CoTaskMemFree(path);
        if (!text.empty() && text.back() == L'\\')
            text.pop_back();
        return text;
    }

    static inline LongNameGuard* s_current = nullptr;
    IFileDialog& m_dialog;
    std::wstring m_extension;
    HHOOK m_hook = nullptr;
    HWND m_window = nullptr;
    std::wstring m_taken;
};

// The chosen file's full path, or false when the choice was cancelled.
bool RunDialog(IFileDialog& dialog, HWND owner, const std::wstring& extension, std::wstring& path) {
    HRESULT shown = E_FAIL;
    {
        const LongNameGuard guard(dialog, extension);
        shown = dialog.Show(owner);
        path = guard.Taken();
    }
    dialog.ClearClientData();
    if (!path.empty())
        return true;
    ComPtr<IShellItem> item;
    if (FAILED(shown) || FAILED(dialog.GetResult(&item)))
        return false;
    PWSTR name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)))
        return false;
    path = name;
    ::CoTaskMemFree(name);
    return true;
}

class SystemDialogs : public Prompts {
  public:
    int MessageBox(const MessageBoxRequest& request) override {
        return ::MessageBoxW(VisibleOwner(request.owner), Wide(request.text).c_str(),
                             Wide(request.caption).c_str(), request.type);
    }

    bool ChooseFile(const FileDialogRequest& request, CString& path) override {
        const ComApartment apartment;
        ComPtr<IFileDialog> dialog;
        const HRESULT made =
            ::CoCreateInstance(request.open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                               CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
        std::wstring chosen;
        if (FAILED(made) || FAILED(Prepare(*dialog.Get(), request)) ||
            !RunDialog(*dialog.Get(), VisibleOwner(request.owner), Wide(request.defaultExtension),
                       chosen))
            return false;
        path = CString(reinterpret_cast<const char16_t*>(chosen.c_str()));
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
