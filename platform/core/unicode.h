#pragma once
// Streaming decoders from bytes to UTF-16 units.
//
// Malformed input never fails: each maximal subpart of an ill-formed UTF-8 sequence becomes
// one U+FFFD (the practice the Unicode standard recommends, and the one browsers follow):
// a byte that cannot start a sequence, a sequence cut short by a byte that cannot continue
// it (that byte is then decoded afresh), overlong forms, surrogates and values beyond
// U+10FFFF. A sequence cut off by the end of the input is one U+FFFD. In UTF-16, every
// unpaired surrogate is one U+FFFD, and a lone last byte is one U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char16_t kReplacement = 0xFFFD;

class Utf8Decoder {
  public:
    // Appends the units of every sequence complete within the bytes seen so far; an
    // incomplete sequence at the end waits for the next call.
    void Decode(const unsigned char* bytes, std::size_t count, std::u16string& out);
    // The input has ended: a sequence still open becomes U+FFFD.
    void Finish(std::u16string& out);

  private:
    // Writes the units of one code point; returns the place after them.
    static char16_t* Emit(char32_t cp, char16_t* out);
    char32_t m_cp = 0;
    int m_needed = 0;
    int m_seen = 0;
    unsigned char m_lower = 0x80;
    unsigned char m_upper = 0xBF;
};

class Utf16LeDecoder {
  public:
    void Decode(const unsigned char* bytes, std::size_t count, std::u16string& out);
    void Finish(std::u16string& out);

  private:
    char16_t* Unit(char16_t unit, char16_t* out);
    bool m_haveByte = false;
    unsigned char m_byte = 0;
    char16_t m_high = 0;  // a pending high surrogate, or 0
};

std::string EncodeUtf8(std::u16string_view text);

}  // namespace platform
