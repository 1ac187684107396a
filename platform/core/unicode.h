#pragma once
// From a file's bytes to well-formed UTF-8, and the way back to UTF-16.
//
// The text reader keeps a file's text as UTF-8 whatever its encoding: roster text is mostly
// Latin, so a UTF-8 file's well-formed bytes go through as they are, and the string arrays
// store UTF-8 too. Malformed input never fails: each maximal subpart of an ill-formed UTF-8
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

// For a byte 0x80 or above at p, with `available` bytes there in all: the length of the
// well-formed UTF-8 sequence that starts at p; 0 when none does; -1 when the bytes begin
// one but end too soon to tell.
inline int SequenceLength(const char* p, std::size_t available) noexcept {
    const auto at = [p](std::size_t k) { return static_cast<unsigned char>(p[k]); };
    const unsigned char lead = at(0);
    int length;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lower = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        upper = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lower = lead == 0xF0 ? 0x90 : 0x80;  // no overlong form
        upper = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (static_cast<std::size_t>(k) >= available)
            return -1;
        const unsigned char b = at(static_cast<std::size_t>(k));
        if (b < (k == 1 ? lower : 0x80) || b > (k == 1 ? upper : 0xBF))
            return 0;
    }
    return length;
}

// Any bytes to well-formed UTF-8, by the rules above.
std::string DecodeUtf8(std::string_view bytes);
// True when the bytes are well-formed UTF-8 already, as nearly every roster line is.
bool IsWellFormedUtf8(std::string_view bytes) noexcept;
// The first byte from p on (p starting a character) where plain well-formed UTF-8 ends: a
// byte `stop` or `alsoStop` (both below 0x80), or the first byte of a sequence that is
// ill-formed or cut off by end; end when there is none. Checks 16 or 32 bytes at a time
// (AVX2, where the processor has it), for a reader to check a whole chunk of text at once.
const char* FindIllFormedOr(const char* p, const char* end, char stop, char alsoStop) noexcept;
// The same 16 bytes at a time, as on processors without AVX2 (tests check both).
const char* FindIllFormedOrBy16(const char* p, const char* end, char stop, char alsoStop) noexcept;

// The most bytes the UTF-16 decoder writes for `count` bytes in (a call's first unit may
// complete, or replace, a surrogate held from the call before) or for Finish (count 0).
constexpr std::size_t MaxDecodedBytes(std::size_t count) noexcept {
    return 3 * count + 12;
}

// Writes the UTF-8 of every unit complete within the bytes seen so far to out, which has
// room for MaxDecodedBytes(count), and returns the place after them; a high surrogate or a
// byte at the end waits for the next call.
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

// The units of UTF-8 as the decoders and the string arrays write it: well-formed, or with a
// lone surrogate in three bytes. It never reads past the end: a sequence cut short there
// is one U+FFFD.
std::u16string WidenUtf8(std::string_view utf8);

// From UTF-16 to UTF-8. Both encoders write the same number of bytes for a text, the
// Utf8Length of it: 1 to 3 a unit, 4 a surrogate pair, and 3 an unpaired surrogate, whether
// it is kept or replaced. Each writes at out, which has room for that many, and returns the
// place after the text.
std::size_t Utf8Length(std::u16string_view text) noexcept;
// An unpaired surrogate stays as its own three bytes: the generalised UTF-8 in which the
// string arrays keep a text unit for unit, and which WidenUtf8 reads back.
char* EncodeUtf8KeepingLoneSurrogates(std::u16string_view text, char* out) noexcept;
// An unpaired surrogate becomes U+FFFD: well-formed UTF-8, for text that leaves the program.
char* EncodeUtf8ReplacingLoneSurrogates(std::u16string_view text, char* out) noexcept;
// EncodeUtf8ReplacingLoneSurrogates into a string of its own.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace platform
