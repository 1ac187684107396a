// The "%u" conversion on arbitrary UTF-16 text (the bytes taken in little-endian pairs),
// checked against a plain reading written here. Any difference traps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/crt.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

struct Expected {
    bool converted;
    std::uint32_t value;
};

// Only the first 63 units count. White space is space and TAB, LF, VT, FF, CR; then at
// most one sign; then ASCII digits. The number is kept below 2^32 with an explicit
// remainder at every step, and a minus takes it from 2^32.
Expected Reference(const std::u16string& text, std::uint32_t before) {
    constexpr std::uint64_t kModulus = std::uint64_t{1} << 32;
    const std::size_t n = text.size() < 63 ? text.size() : 63;
    std::size_t i = 0;
    while (i < n && (text[i] == 0x20 || text[i] == 0x09 || text[i] == 0x0A || text[i] == 0x0B ||
                     text[i] == 0x0C || text[i] == 0x0D))
        ++i;
    bool minus = false;
    if (i < n && text[i] == 0x2B) {
        ++i;
    } else if (i < n && text[i] == 0x2D) {
        minus = true;
        ++i;
    }
    std::uint64_t number = 0;
    std::size_t digits = 0;
    while (i < n && text[i] >= 0x30 && text[i] <= 0x39) {
        number = (number * 10 + (text[i] - 0x30)) % kModulus;
        ++digits;
        ++i;
    }
    if (digits == 0)
        return {false, before};
    if (minus)
        number = (kModulus - number) % kModulus;
    return {true, static_cast<std::uint32_t>(number)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    // A value that varies with the input, to see that a failed conversion leaves it alone.
    const std::uint32_t before = 0x5EED0000u ^ static_cast<std::uint32_t>(size * 2654435761u);
    std::uint32_t value = before;
    const bool converted = crt::ScanUnsigned(text, value);
    const Expected expected = Reference(text, before);
    Check(converted == expected.converted);
    Check(value == expected.value);
    return 0;
}
