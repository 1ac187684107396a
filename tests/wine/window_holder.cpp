// Holds one hidden window for a whole test run. Wine's desktop process ends whenever no
// window is left and starts again with the next one, which costs each window test process
// about a second; with this window it stays.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"Lumivo test window holder", WS_POPUP, 0,
                                          0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
