// The yardstick for the Windows build's start-up: a program that shows only the open
// dialog Lumivo asks for the roster with (the Win32 backend's ChooseFile: the common item
// dialog with the same file types, default extension and options, no owner), cancels it
// once it has painted and prints when that was.
#include <windows.h>

#include <shobjidl.h>

#include <cstdio>

#include "bench/win32/first_paint.h"

namespace {
// Shows the dialog once; it is cancelled by the paint watch.
bool ShowOpenDialog() {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&dialog))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options &= ~(FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_DONTADDTORECENT | FOS_NOCHANGEDIR);
    // Lumivo's filter "*.csv|*.csv||" and its default extension.
    const COMDLG_FILTERSPEC types[] = {{L"*.csv", L"*.csv"}};
    dialog->SetFileTypes(1, types);
    dialog->SetFileTypeIndex(1);
    dialog->SetDefaultExtension(L"csv");
    dialog->Show(nullptr);
    dialog->Release();
    return true;
}
}  // namespace

int main() {
    const long long mainAt = bench::CounterNowNs();
    const bench::Deadline deadline(30'000,
                                   "bare_file_dialog: the open dialog was not painted in 30 s");
    const bench::FirstPaintWatch watch(
        bench::IsOpenDialog, [](HWND shown) { ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0); });
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || !ShowOpenDialog()) {
        std::fprintf(stderr, "bare_file_dialog: no common item dialog\n");
        return 2;
    }
    ::CoUninitialize();
    if (watch.ShownAt() == 0) {
        std::fprintf(stderr, "bare_file_dialog: the open dialog never painted\n");
        return 2;
    }
    std::printf("main_ns=%lld\nmark_ns=%lld\n", mainAt, watch.ShownAt());
    return 0;
}
