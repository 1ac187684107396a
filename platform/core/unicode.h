#pragma once
// Streaming decoders from a file's bytes to well-formed UTF-8, and the way back to UTF-16.
//
// The text reader keeps a file's text as UTF-8 whatever its encoding: roster text is mostly
// Latin, so a UTF-8 file's bytes mostly go through as they are, and the string arrays store
// UTF-8 too. Malformed input never fails: each maximal subpart of an ill-formed UTF-8
// sequence becomes one U+FFFD (the practice the Unicode standard recommends, and the one
// browsers follow): a byte that cannot start a sequence, a sequence cut short by a byte that
// cannot continue it (that byte is then decoded afresh), overlong forms, surrogates and
// values beyond U+10FFFF. A sequence cut off by the end of the input is one U+FFFD. In
// UTF-16, every unpaired surrogate is one U+FFFD, and a lone last byte is one U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char16_t kReplacement = 0xFFFD;

// The most bytes a decoder writes for `count` bytes in (a call's bytes may complete, or
// replace, up to three held from the call before) or for Finish (count 0).
constexpr std::size_t MaxDecodedBytes(std::size_t count) noexcept {
    return 3 * count + 12;
}

class Utf8Decoder {
  public:
    // Writes the UTF-8 of every sequence complete within the bytes seen so far to out, which
    // has room for MaxDecodedBytes(count); returns the place after them. An incomplete
    // sequence at the end waits for the next call.
    char* Decode(const unsigned char* bytes, std::size_t count, char* out);
    // The input has ended: a sequence still open becomes U+FFFD.
    char* Finish(char* out);

  private:
    unsigned char m_held[3] = {};  // the sequence begun so far
    int m_needed = 0;              // continuation bytes it still needs
    int m_seen = 0;                // bytes held
    unsigned char m_lower = 0x80;  // where its next byte must lie
    unsigned char m_upper = 0xBF;
};

class Utf16LeDecoder {
  public:
    char* Decode(const unsigned char* bytes, std::size_t count, char* out);
    char* Finish(char* out);

  private:
    char* Unit(char16_t unit, char* out);
    bool m_haveByte = false;
    unsigned char m_byte = 0;
    char16_t m_high = 0;  // a pending high surrogate, or 0
};

// Any bytes to well-formed UTF-8, by the rules above.
std::string DecodeUtf8(std::string_view bytes);

// The units of UTF-8 as the decoders and the string arrays write it: well-formed, or with a
// lone surrogate in three bytes. It never reads past the end: a sequence cut short there
// is one U+FFFD.
std::u16string WidenUtf8(std::string_view utf8);

// UTF-16 to well-formed UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace platform
