// The yardstick for the Windows build's start-up: a program that shows only the open
// dialog Lumivo asks for the roster with (the Win32 backend's ChooseFile: the same filter,
// flags and default extension, no owner), cancels it once it has painted and prints when
// that was.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "bench/win32/first_paint.h"

int main() {
    const long long mainAt = bench::CounterNowNs();
    const bench::Deadline deadline(30'000,
                                   "bare_file_dialog: the open dialog was not painted in 30 s");
    const bench::FirstPaintWatch watch(
        bench::IsOpenDialog, [](HWND shown) { ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0); });
    // Lumivo's filter "*.csv|*.csv||", and its flags.
    const wchar_t filter[] = L"*.csv\0*.csv\0";
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = L"csv";
    dialog.Flags =
        OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_DONTADDTORECENT | OFN_NOCHANGEDIR;
    ::GetOpenFileNameW(&dialog);
    if (watch.ShownAt() == 0) {
        std::fprintf(stderr, "bare_file_dialog: the open dialog never painted\n");
        return 2;
    }
    std::printf("main_ns=%lld\nmark_ns=%lld\n", mainAt, watch.ShownAt());
    return 0;
}
