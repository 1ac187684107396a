// The clipboard on Win32: the text as CF_UNICODETEXT, lines ended with CR LF.
#include <cstring>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/win32/window.h"

namespace platform {
namespace {
std::wstring WithCrLf(const CString& text) {
    const std::u16string_view units = text.View();
    std::wstring out;
    out.reserve(units.size() + units.size() / 16 + 1);
    for (const char16_t unit : units) {
        if (unit == u'\n')
            out += L'\r';
        out += static_cast<wchar_t>(unit);
    }
    return out;
}

// Another program may hold the clipboard open for a moment.
bool OpenClipboardFor(HWND owner) {
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (::OpenClipboard(owner))
            return true;
        ::SleepEx(20, FALSE);
    }
    return false;
}
}  // namespace

bool CopyTextToClipboard(CWnd& owner, const CString& text) {
    const std::wstring units = WithCrLf(text);
    const std::size_t bytes = (units.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr)
        return false;
    if (void* to = ::GlobalLock(block)) {
        std::memcpy(to, units.c_str(), bytes);
        ::GlobalUnlock(block);
    } else {
        ::GlobalFree(block);
        return false;
    }
    if (!OpenClipboardFor(owner.GetSafeHwnd())) {
        ::GlobalFree(block);
        return false;
    }
    ::EmptyClipboard();
    // Once set, the block is the system's.
    const bool set = ::SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    ::CloseClipboard();
    if (!set)
        ::GlobalFree(block);
    return set;
}
}  // namespace platform
