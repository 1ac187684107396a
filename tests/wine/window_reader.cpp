// Reads Lumivo's main window from another process, the way Windows lets one program look at
// another's controls: the readout by WM_GETTEXT, the winners list through memory taken in
// Lumivo's process (a list view copies its texts only into its own process's memory).
// Prints UTF-8 lines: "readout=...", "readout_box=X,Y,WxH" (where the readout is on the
// screen), "rows=N", then "row=cell|cell|..." for each row.
//
// window_reader.exe metrics prints what the screen's DPI decides instead: "dpi=N" (this
// process's, which the setting gives every process started after it), "units=XxY" (the
// dialog base units of MS Shell Dlg 8 at that DPI), "client=WxH" (Lumivo's client area),
// and "font=N" and "icon=N" (the readout font's height, the window icon's width), which
// dpi_probe.dll reads inside Lumivo's process.
//
// window_reader.exe clipboard prints "clipboard=" and the clipboard's text (CF_UNICODETEXT)
// as another program pastes it, with TAB, CR and LF written as \t, \r and \n;
// window_reader.exe clear-clipboard empties the clipboard.
//
// window_reader.exe text CAPTION ID prints "text=..." of control ID, at any depth, in the
// first window captioned CAPTION that has one (a message box's text is control 0xFFFF = 65535).
//
// window_reader.exe name NAME puts this process's current folder, a backslash and NAME into the
// open dialog's file name box: a path that xdotool could not type when it holds letters
// beyond ASCII.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "print_line.h"

namespace {
constexpr int kReadout = 1000;  // IDC_READOUT
constexpr int kWinners = 1009;  // IDC_WINNERS

std::wstring Text(HWND window) {
    wchar_t buffer[4096] = {};
    ::SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// One cell's text, through a block in the list's own process.
std::wstring Cell(HANDLE process, HWND list, int row, int column) {
    constexpr SIZE_T kUnits = 1024;
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kUnits * sizeof(wchar_t),
                                    MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr)
        return L"?";
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = kUnits;
    std::wstring text(kUnits, L'\0');
    if (::WriteProcessMemory(process, remote, &item, sizeof(item), nullptr)) {
        const auto length = static_cast<std::size_t>(::SendMessageW(
            list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)));
        ::ReadProcessMemory(process, remoteText, text.data(), kUnits * sizeof(wchar_t), nullptr);
        text.resize(std::min<std::size_t>(length, kUnits));
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

// The dialog base units at this process's DPI: those of a hidden dialog with the font of
// Lumivo's templates.
SIZE DialogUnits() {
    std::vector<WORD> bytes(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(bytes.data());
    dialog->style = WS_POPUP | DS_SETFONT;
    dialog->cx = 4;
    dialog->cy = 8;
    bytes.insert(bytes.end(), {0, 0, 0, 8});  // no menu, the default class, no title; 8 pt
    for (const wchar_t c : std::wstring(L"MS Shell Dlg"))
        bytes.push_back(static_cast<WORD>(c));
    bytes.push_back(0);
    const HWND window = ::CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<DLGTEMPLATE*>(bytes.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    RECT units{0, 0, 4, 8};
    if (window == nullptr || !::MapDialogRect(window, &units))
        units = RECT{};
    if (window != nullptr)
        ::DestroyWindow(window);
    return SIZE{units.right, units.bottom};
}

// The address in `process` of the module named `name` there.
HMODULE RemoteModule(HANDLE process, const std::wstring& name) {
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!::EnumProcessModulesEx(process, modules, sizeof(modules), &needed, LIST_MODULES_ALL))
        return nullptr;
    for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), 1024); ++i) {
        wchar_t base[MAX_PATH] = {};
        if (::GetModuleBaseNameW(process, modules[i], base, MAX_PATH) &&
            ::lstrcmpiW(base, name.c_str()) == 0)
            return modules[i];
    }
    return nullptr;
}

// Runs function `name` of module `module` (loaded here as `local`) in `process` on a thread
// of its own, with `argument`; its exit code, or 0.
DWORD RunRemote(HANDLE process, HMODULE local, const std::wstring& module, const char* name,
                void* argument) {
    const HMODULE remote = RemoteModule(process, module);
    const auto here = reinterpret_cast<const char*>(::GetProcAddress(local, name));
    if (remote == nullptr || here == nullptr)
        return 0;
    // A module's functions lie at the same offsets from its base in every process.
    const auto there = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<std::uintptr_t>(remote) +
        (reinterpret_cast<std::uintptr_t>(here) - reinterpret_cast<std::uintptr_t>(local)));
    const HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, there, argument, 0, nullptr);
    if (thread == nullptr)
        return 0;
    DWORD code = 0;
    if (::WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0 ||
        !::GetExitCodeThread(thread, &code))
        code = 0;
    ::CloseHandle(thread);
    return code;
}

// Loads dpi_probe.dll (beside this program) into Lumivo's process, asks it for the readout
// font's height and the icon's width, and unloads it.
std::pair<DWORD, DWORD> ProbeInside(HWND main) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring probe(self);
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"dpi_probe.dll";
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const HMODULE local = ::LoadLibraryW(probe.c_str());
    DWORD id = 0;
    ::GetWindowThreadProcessId(main, &id);
    const HANDLE process =
        ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                          PROCESS_VM_READ | PROCESS_VM_WRITE,
                      FALSE, id);
    if (local == nullptr || process == nullptr)
        return {0, 0};
    const SIZE_T size = (probe.size() + 1) * sizeof(wchar_t);
    void* path = ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    std::pair<DWORD, DWORD> answers{0, 0};
    if (path != nullptr && ::WriteProcessMemory(process, path, probe.c_str(), size, nullptr)) {
        RunRemote(process, kernel, L"kernel32.dll", "LoadLibraryW", path);
        answers.first = RunRemote(process, local, L"dpi_probe.dll", "ReadoutFontHeight", nullptr);
        answers.second = RunRemote(process, local, L"dpi_probe.dll", "IconWidth", nullptr);
        RunRemote(process, kernel, L"kernel32.dll", "FreeLibrary",
                  RemoteModule(process, L"dpi_probe.dll"));
    }
    if (path != nullptr)
        ::VirtualFreeEx(process, path, 0, MEM_RELEASE);
    ::CloseHandle(process);
    ::FreeLibrary(local);
    return answers;
}

int NameInOpenDialog(const std::wstring& name) {
    const HWND dialog = ::FindWindowW(L"#32770", L"Open");
    // The file name box: a combo box in the Explorer-style dialog, an edit in the old one.
    HWND box = ::GetDlgItem(dialog, 0x47C);
    if (box == nullptr)
        box = ::GetDlgItem(dialog, 0x480);
    if (box == nullptr) {
        Print(L"no file name box");
        return 1;
    }
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"\\" + name;
    ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Print(L"name=" + path);
    return 0;
}

// The first control of `window`, at any depth, whose id is `id`.
HWND Descendant(HWND window, int id) {
    std::pair<int, HWND> search{id, nullptr};
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<std::pair<int, HWND>*>(data);
            if (::GetDlgCtrlID(child) != wanted->first)
                return TRUE;
            wanted->second = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
}

int PrintControlText(const std::wstring& caption, int id) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, caption.c_str()); window;
         window = ::FindWindowExW(nullptr, window, nullptr, caption.c_str())) {
        if (const HWND control = Descendant(window, id)) {
            Print(L"text=" + Text(control));
            return 0;
        }
    }
    Print(L"no window");
    return 1;
}

int PrintMetrics(HWND main) {
    const HDC screen = ::GetDC(nullptr);
    Print(L"dpi=" + std::to_wstring(::GetDeviceCaps(screen, LOGPIXELSY)));
    ::ReleaseDC(nullptr, screen);
    const SIZE units = DialogUnits();
    Print(L"units=" + std::to_wstring(units.cx) + L"x" + std::to_wstring(units.cy));
    RECT client{};
    ::GetClientRect(main, &client);
    Print(L"client=" + std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom));
    const auto [font, icon] = ProbeInside(main);
    Print(L"font=" + std::to_wstring(font));
    Print(L"icon=" + std::to_wstring(icon));
    return font != 0 && icon != 0 ? 0 : 1;
}

int PrintClipboard() {
    if (!::OpenClipboard(nullptr))
        return 1;
    std::wstring line = L"clipboard=";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
            for (const wchar_t* c = text; *c != L'\0'; ++c)
                line += *c == L'\t'   ? L"\\t"
                        : *c == L'\r' ? L"\\r"
                        : *c == L'\n' ? L"\\n"
                                      : std::wstring(1, *c);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    Print(line);
    return 0;
}

int ClearClipboard() {
    if (!::OpenClipboard(nullptr))
        return 1;
    const bool emptied = ::EmptyClipboard();
    ::CloseClipboard();
    return emptied ? 0 : 1;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 2 && std::wstring(argv[1]) == L"name")
        return NameInOpenDialog(argv[2]);
    if (argc > 1 && std::wstring(argv[1]) == L"clipboard")
        return PrintClipboard();
    if (argc > 1 && std::wstring(argv[1]) == L"clear-clipboard")
        return ClearClipboard();
    if (argc > 3 && std::wstring(argv[1]) == L"text")
        return PrintControlText(argv[2], std::stoi(argv[3]));
    const HWND main = ::FindWindowW(L"#32770", L"Lumivo");
    if (main == nullptr) {
        Print(L"no window");
        return 1;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"metrics")
        return PrintMetrics(main);
    const HWND readout = ::GetDlgItem(main, kReadout);
    Print(L"readout=" + Text(readout));
    RECT box{};
    ::GetWindowRect(readout, &box);
    Print(L"readout_box=" + std::to_wstring(box.left) + L"," + std::to_wstring(box.top) + L"," +
          std::to_wstring(box.right - box.left) + L"x" + std::to_wstring(box.bottom - box.top));
    const HWND list = ::GetDlgItem(main, kWinners);
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    Print(L"rows=" + std::to_wstring(rows));
    // The control with the keyboard focus, by id, as the window's thread knows it.
    DWORD id = 0;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(main, &id), &thread) && thread.hwndFocus)
        Print(L"focus=" + std::to_wstring(::GetDlgCtrlID(thread.hwndFocus)));
    const HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process == nullptr)
        return 1;
    for (int row = 0; row < rows; ++row) {
        std::wstring line = L"row=";
        for (int column = 0; column < 5; ++column)
            line += (column ? L"|" : L"") + Cell(process, list, row, column);
        Print(line);
    }
    ::CloseHandle(process);
    return 0;
}
