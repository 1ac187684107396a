#include "platform/core/unicode.h"

#include <cstdint>
#include <cstring>

#include "platform/core/byte_scan.h"

namespace platform {
namespace {

char* PutReplacement(char* out) {
    // U+FFFD in UTF-8.
    out[0] = static_cast<char>(0xEF);
    out[1] = static_cast<char>(0xBF);
    out[2] = static_cast<char>(0xBD);
    return out + 3;
}

// A code point that is no surrogate, as UTF-8.
char* PutCodePoint(char32_t cp, char* out) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsHigh(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

char* Utf16LeDecoder::Unit(char16_t unit, char* out) {
    if (m_high != 0) {
        const char16_t high = m_high;
        m_high = 0;
        if (IsLow(unit))
            return PutCodePoint(0x10000 + ((high - 0xD800u) << 10) + (unit - 0xDC00u), out);
        out = PutReplacement(out);
    }
    if (IsHigh(unit))
        m_high = unit;
    else if (IsLow(unit))
        out = PutReplacement(out);
    else
        out = PutCodePoint(unit, out);
    return out;
}

char* Utf16LeDecoder::Decode(const unsigned char* bytes, std::size_t count, char* out) {
    std::size_t i = 0;
    if (m_haveByte && count > 0) {
        out = Unit(static_cast<char16_t>(m_byte | (bytes[0] << 8)), out);
        m_haveByte = false;
        i = 1;
    }
    // Four ASCII units at a time: every low byte below 0x80, every high byte 0.
    static constexpr unsigned char kNotAscii[8] = {0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF};
    std::uint64_t notAscii;
    std::memcpy(&notAscii, kNotAscii, sizeof notAscii);
    while (i + 1 < count) {
        if (m_high == 0) {
            for (; i + 8 <= count; i += 8, out += 4) {
                std::uint64_t word;
                std::memcpy(&word, bytes + i, sizeof word);
                if ((word & notAscii) != 0)
                    break;
                out[0] = static_cast<char>(bytes[i]);
                out[1] = static_cast<char>(bytes[i + 2]);
                out[2] = static_cast<char>(bytes[i + 4]);
                out[3] = static_cast<char>(bytes[i + 6]);
            }
            if (i + 1 >= count)
                break;
        }
        out = Unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)), out);
        i += 2;
    }
    if (i < count) {
        m_haveByte = true;
        m_byte = bytes[i];
    }
    return out;
}

char* Utf16LeDecoder::Finish(char* out) {
    if (m_high != 0)
        out = PutReplacement(out);
    if (m_haveByte)
        out = PutReplacement(out);
    *this = Utf16LeDecoder();
    return out;
}

namespace {
// Where the well-formed UTF-8 from p on ends: at end, or at the first byte of an ill-formed
// sequence. ASCII is skipped 16 bytes at a time.
const char* WellFormedEnd(const char* p, const char* end) noexcept {
    p = bytes::FindNonAscii(p, end);
    while (p != end) {
        const int length = SequenceLength(p, static_cast<std::size_t>(end - p));
        if (length <= 0)
            return p;
        p += length;
        // Characters beyond ASCII come in runs (a name in Chinese).
        if (p != end && static_cast<unsigned char>(*p) < 0x80)
            p = bytes::FindNonAscii(p, end);
    }
    return end;
}
}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) noexcept {
    const char* const end = bytes.data() + bytes.size();
    return WellFormedEnd(bytes.data(), end) == end;
}

std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        const char* const run = WellFormedEnd(p, end);
        out.append(p, run);
        if (run == end)
            break;
        // One maximal subpart of an ill-formed sequence: the longest start of a well-formed
        // one, or else the one byte, becomes one U+FFFD.
        std::size_t subpart = 1;
        const auto available = static_cast<std::size_t>(end - run);
        while (subpart < available && SequenceLength(run, subpart + 1) < 0)
            ++subpart;
        p = run + subpart;
        out += "\xEF\xBF\xBD";
    }
    return out;
}

std::u16string WidenUtf8(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t count = utf8.size();
    for (std::size_t i = 0; i < count;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            units.push_back(b);
            ++i;
            continue;
        }
        const std::size_t length = b < 0xC0 || b >= 0xF8 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (length == 1 || count - i < length) {
            // Never written so; a stray byte stays visible rather than lost.
            units.push_back(kReplacement);
            i += length == 1 ? 1 : count - i;
            continue;
        }
        char32_t cp;
        if (length == 2)
            cp = ((b & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
        else if (length == 3)
            cp = ((b & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
        else
            cp = ((b & 0x07u) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) |
                 ((bytes[i + 2] & 0x3Fu) << 6) | (bytes[i + 3] & 0x3Fu);
        i += length;
        if (cp < 0x10000) {
            units.push_back(static_cast<char16_t>(cp));
        } else {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    char buffer[4];
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (IsHigh(cp) && i + 1 < text.size() && IsLow(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (IsHigh(cp) || IsLow(cp)) {
            cp = kReplacement;
        }
        out.append(buffer, PutCodePoint(cp, buffer));
    }
    return out;
}

}  // namespace platform
