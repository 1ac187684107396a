// Loaded into Lumivo's process by window_reader.exe to read what only that process can: a font
// handle and an icon handle are private to the process that made them, so their sizes
// cannot be read from outside. Each export is a thread procedure that window_reader.exe starts in
// Lumivo's process; the thread's exit code is the answer, 0 when it cannot be read.
#include <windows.h>

namespace {
constexpr int kReadout = 1000;  // IDC_READOUT

HWND MainWindow() {
    return ::FindWindowW(L"#32770", L"Lumivo");
}
}  // namespace

// The readout font's character height in pixels (the LOGFONT's height, which
// CreatePointFont gives as a negative number).
extern "C" __declspec(dllexport) DWORD WINAPI ReadoutFontHeight(void*) {
    const HWND readout = ::GetDlgItem(MainWindow(), kReadout);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(readout, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    if (font == nullptr || ::GetObjectW(font, sizeof(logFont), &logFont) != sizeof(logFont))
        return 0;
    return static_cast<DWORD>(logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight);
}

// The width in pixels of the window's large icon, the one the title bar and Alt+Tab show.
extern "C" __declspec(dllexport) DWORD WINAPI IconWidth(void*) {
    const auto icon =
        reinterpret_cast<HICON>(::SendMessageW(MainWindow(), WM_GETICON, ICON_BIG, 0));
    ICONINFO info{};
    if (icon == nullptr || !::GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    const int read = ::GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return read == sizeof(bitmap) ? static_cast<DWORD>(bitmap.bmWidth) : 0;
}
