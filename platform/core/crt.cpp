/*
 * Produces pseudo-random numbers and converts unsigned integers to and from decimal text, in
 * unsigned arithmetic that wraps. Only the generator keeps state, one per thread, so seeding one
 * thread leaves the others' sequences alone.
 */
#include "platform/core/crt.h"

#include <string>

namespace crt {
namespace {
thread_local std::uint32_t t_state = 1;
}

void srand(unsigned int seed) {
    t_state = seed;
}

int rand() {
    // From state 1 this gives 2745024, and the shift below makes the first result 41.
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

bool ScanUnsigned(std::u16string_view text, std::uint32_t& value) {
    text = text.substr(0, 63);
    std::size_t i = 0;
    const auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t number = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10u + static_cast<std::uint32_t>(text[i] - u'0');
        anyDigit = true;
    }
    if (!anyDigit)
        return false;
    // "-1" gives 4294967295.
    value = negative ? 0u - number : number;
    return true;
}

CString FormatUnsigned(std::uint64_t value) {
    std::u16string digits;
    // Runs at least once, so 0 gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return CString(digits);
}

}  // namespace crt
