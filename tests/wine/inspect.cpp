// Reads Lumivo's main window from another process, the way Windows lets one program look at
// another's controls: the readout by WM_GETTEXT, the winners list through memory taken in
// Lumivo's process (a list view copies its texts only into its own process's memory).
// Prints UTF-8 lines: "readout=...", "rows=N", then "row=cell|cell|..." for each row.
#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {
constexpr int kReadout = 1000;  // IDC_READOUT
constexpr int kWinners = 1009;  // IDC_WINNERS

void Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
                &written, nullptr);
}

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
}  // namespace

int wmain() {
    const HWND main = ::FindWindowW(L"#32770", L"Lumivo");
    if (main == nullptr) {
        Print(L"no window");
        return 1;
    }
    Print(L"readout=" + Text(::GetDlgItem(main, kReadout)));
    const HWND list = ::GetDlgItem(main, kWinners);
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    Print(L"rows=" + std::to_wstring(rows));
    DWORD id = 0;
    ::GetWindowThreadProcessId(list, &id);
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
