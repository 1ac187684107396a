// The program's dialog templates and strings as the executable carries them, read the way
// the system reads resources; a program without them (a test) uses the registered tables.
#include <cstring>

#include "platform/core/string_table.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
std::u16string_view ModuleString(UINT id) {
    // Length 0 asks for the resource's own read-only text, which is not NUL-terminated.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr)
        return {};
    return std::u16string_view(reinterpret_cast<const char16_t*>(text),
                               static_cast<std::size_t>(length));
}
}  // namespace

void UseModuleStrings() {
    platform::SetModuleStringReader(&ModuleString);
}

std::vector<WORD> ModuleDialogTemplate(UINT id) {
    const HINSTANCE module = ModuleInstance();
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    // An extended template: version 1, signature 0xFFFF, help id, extended style, style.
    if (bytes == nullptr || size < 16)
        return {};
    std::vector<WORD> words((size + 1) / 2, 0);
    std::memcpy(words.data(), bytes, size);
    if (words[0] != 1 || words[1] != 0xFFFF)
        return {};
    // Shown only once it is initialised and centred.
    DWORD style = words[6] | static_cast<DWORD>(words[7]) << 16;
    style &= ~WS_VISIBLE;
    words[6] = static_cast<WORD>(style & 0xFFFF);
    words[7] = static_cast<WORD>(style >> 16);
    return words;
}

}  // namespace platform::win32
