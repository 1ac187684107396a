#include "platform/core/unicode.h"

#include <cstdint>
#include <cstring>

namespace platform {

char16_t* Utf8Decoder::Emit(char32_t cp, char16_t* out) {
    if (cp < 0x10000) {
        *out++ = static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    return out;
}

void Utf8Decoder::Decode(const unsigned char* bytes, std::size_t count, std::u16string& text) {
    // Room first, trimmed at the end: every byte gives at most one unit, except that up to
    // three bytes held from the last call may complete here, and a sequence cut short
    // gives its U+FFFD before the byte that cut it is decoded afresh.
    const std::size_t old = text.size();
    text.resize(old + count + 4);
    char16_t* out = text.data() + old;
    std::size_t i = 0;
    while (i < count) {
        const unsigned char b = bytes[i];
        if (m_needed == 0) {
            if (b < 0x80) {
                // Most roster text is ASCII: eight bytes are checked and widened at once.
                for (; i + 8 <= count; i += 8, out += 8) {
                    std::uint64_t word;
                    std::memcpy(&word, bytes + i, sizeof word);
                    if ((word & 0x8080808080808080u) != 0)
                        break;
                    for (int k = 0; k < 8; ++k)
                        out[k] = bytes[i + k];
                }
                for (; i < count && bytes[i] < 0x80; ++i)
                    *out++ = bytes[i];
                continue;
            }
            if (b >= 0xC2 && b <= 0xDF) {
                m_needed = 1;
                m_cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0)
                    m_lower = 0xA0;
                if (b == 0xED)
                    m_upper = 0x9F;
                m_needed = 2;
                m_cp = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0)
                    m_lower = 0x90;
                if (b == 0xF4)
                    m_upper = 0x8F;
                m_needed = 3;
                m_cp = b & 0x07;
            } else {
                *out++ = kReplacement;
            }
            ++i;
            continue;
        }
        if (b < m_lower || b > m_upper) {
            // The sequence so far is one maximal subpart; this byte starts afresh.
            m_cp = 0;
            m_needed = 0;
            m_seen = 0;
            m_lower = 0x80;
            m_upper = 0xBF;
            *out++ = kReplacement;
            continue;
        }
        m_lower = 0x80;
        m_upper = 0xBF;
        m_cp = (m_cp << 6) | (b & 0x3F);
        ++i;
        if (++m_seen == m_needed) {
            out = Emit(m_cp, out);
            m_cp = 0;
            m_needed = 0;
            m_seen = 0;
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void Utf8Decoder::Finish(std::u16string& out) {
    if (m_needed != 0)
        out.push_back(kReplacement);
    *this = Utf8Decoder();
}

char16_t* Utf16LeDecoder::Unit(char16_t unit, char16_t* out) {
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (m_high != 0) {
        if (low) {
            *out++ = m_high;
            *out++ = unit;
            m_high = 0;
            return out;
        }
        *out++ = kReplacement;
        m_high = 0;
    }
    if (high)
        m_high = unit;
    else if (low)
        *out++ = kReplacement;
    else
        *out++ = unit;
    return out;
}

void Utf16LeDecoder::Decode(const unsigned char* bytes, std::size_t count, std::u16string& text) {
    // Room first, trimmed at the end: a unit in gives at most one out, besides the held
    // high surrogate that the first of them may complete or replace.
    const std::size_t old = text.size();
    text.resize(old + count / 2 + 3);
    char16_t* out = text.data() + old;
    std::size_t i = 0;
    if (m_haveByte && count > 0) {
        out = Unit(static_cast<char16_t>(m_byte | (bytes[0] << 8)), out);
        m_haveByte = false;
        i = 1;
    }
    for (; i + 1 < count; i += 2)
        out = Unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)), out);
    if (i < count) {
        m_haveByte = true;
        m_byte = bytes[i];
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void Utf16LeDecoder::Finish(std::u16string& out) {
    if (m_high != 0)
        out.push_back(kReplacement);
    if (m_haveByte)
        out.push_back(kReplacement);
    *this = Utf16LeDecoder();
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
