#include "platform/core/unicode.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/core/byte_scan.h"

// Wider blocks where the compiler can make code for them and the processor has them.
#if defined(LUMIVO_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define LUMIVO_AVX2 1
#endif

namespace platform {
namespace {

char* PutReplacement(char* out) {
    // U+FFFD in UTF-8.
    out[0] = static_cast<char>(0xEF);
    out[1] = static_cast<char>(0xBF);
    out[2] = static_cast<char>(0xBD);
    return out + 3;
}

// A code point as UTF-8; a lone surrogate's value takes three bytes, as any above U+07FF.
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

// Bytes that end plain text early besides ill-formed UTF-8; none for a plain check.
struct StopBytes {
    bool any;
    char first;
    char second;
    bool Has(unsigned char b) const noexcept {
        return any &&
               (b == static_cast<unsigned char>(first) || b == static_cast<unsigned char>(second));
    }
};

// One character at a time from p, a character's start: the first stop byte or first byte of
// an ill-formed sequence, or end.
const char* FirstTroubleByByte(const char* p, const char* end, StopBytes stops) noexcept {
    while (p != end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            if (stops.Has(b))
                return p;
            ++p;
            continue;
        }
        const int length = SequenceLength(p, static_cast<std::size_t>(end - p));
        if (length <= 0)
            return p;
        p += length;
    }
    return end;
}

#ifdef LUMIVO_SSE2
__m128i Bytes(unsigned char b) noexcept {
    return _mm_set1_epi8(static_cast<char>(b));
}

// The lanes of v that break well-formed UTF-8, given the 16 bytes in front of it: a
// continuation byte where none is due or another byte where one is, a byte that starts no
// sequence, and a second byte that makes an overlong form, a surrogate or a value beyond
// U+10FFFF. Comparisons are signed, so 0x80 to 0xBF are the lanes below -64.
unsigned IllFormedLanes(__m128i v, __m128i before) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i back1 = _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
    const __m128i back2 = _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(before, 14));
    const __m128i back3 = _mm_or_si128(_mm_slli_si128(v, 3), _mm_srli_si128(before, 13));
    // A continuation byte is due one byte after a lead from C0, two after one from E0,
    // three after one from F0: exactly where these saturating differences are not 0.
    const __m128i due = _mm_or_si128(
        _mm_subs_epu8(back1, Bytes(0xBF)),
        _mm_or_si128(_mm_subs_epu8(back2, Bytes(0xDF)), _mm_subs_epu8(back3, Bytes(0xEF))));
    const __m128i continuation = _mm_cmplt_epi8(v, Bytes(0xC0));
    __m128i bad = _mm_xor_si128(_mm_cmpgt_epi8(due, zero), continuation);
    // C0, C1 and F5 to FF start nothing.
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(_mm_and_si128(v, Bytes(0xFE)), Bytes(0xC0)));
    bad = _mm_or_si128(bad, _mm_cmpgt_epi8(_mm_subs_epu8(v, Bytes(0xF4)), zero));
    const auto after = [&](unsigned char lead, __m128i wrong) {
        bad = _mm_or_si128(bad, _mm_and_si128(_mm_cmpeq_epi8(back1, Bytes(lead)), wrong));
    };
    after(0xE0, _mm_cmplt_epi8(v, Bytes(0xA0)));  // overlong
    after(0xED, _mm_cmpgt_epi8(v, Bytes(0x9F)));  // surrogate
    after(0xF0, _mm_cmplt_epi8(v, Bytes(0x90)));  // overlong
    after(0xF4, _mm_cmpgt_epi8(v, Bytes(0x8F)));  // beyond U+10FFFF
    return static_cast<unsigned>(_mm_movemask_epi8(bad));
}

unsigned StopLanes(__m128i v, StopBytes stops) noexcept {
    if (!stops.any)
        return 0;
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(stops.first)),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(stops.second)))));
}

// The start of the character that p falls in, p itself when it starts one; the bytes from
// start to p are well-formed.
const char* CharacterStart(const char* p, const char* start) noexcept {
    for (std::ptrdiff_t back = 1; back <= 3 && p - back >= start; ++back) {
        const auto b = static_cast<unsigned char>(p[-back]);
        if (b < 0x80)
            return p;
        if (b >= 0xC0) {
            const std::ptrdiff_t length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            return length > back ? p - back : p;
        }
    }
    return p;
}
#endif

#ifdef LUMIVO_SSE2
// FirstTroubleByByte, 16 bytes at a time: a block is checked whole, and only one that holds
// the trouble is looked at closer. A stop byte in a block without an ill-formed lane is where
// it stands, since every byte in front of it then completes its character. From p on, where
// the text from start is plain and `before` holds the 16 bytes in front of p (zeroes at start).
const char* FirstTroubleBy16(const char* start, const char* p, const char* end, __m128i before,
                             StopBytes stops) noexcept {
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Most blocks of a roster are ASCII, as is the one before them: no sequence is
        // under way, so nothing can be ill-formed.
        const bool ascii = _mm_movemask_epi8(_mm_or_si128(v, before)) == 0;
        const unsigned ill = ascii ? 0 : IllFormedLanes(v, before);
        const unsigned stop = StopLanes(v, stops);
        if (ill != 0)
            return FirstTroubleByByte(CharacterStart(p, start), end, stops);
        if (stop != 0)
            return p + std::countr_zero(stop);
        before = v;
    }
    // The last bytes, padded with spaces: a sequence cut off by the end is missing its
    // continuation there. A stop lane in the padding is no stop.
    alignas(16) char last[16];
    std::memset(last, ' ', sizeof last);
    const auto left = static_cast<std::size_t>(end - p);
    if (left != 0)  // an empty range may have no address at all
        std::memcpy(last, p, left);
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
    const unsigned stop = StopLanes(v, stops) & ((1u << left) - 1);
    if (IllFormedLanes(v, before) != 0)
        return FirstTroubleByByte(CharacterStart(p, start), end, stops);
    return stop != 0 ? p + std::countr_zero(stop) : end;
}
#endif

#ifdef LUMIVO_AVX2
// IllFormedLanes for 32 bytes at a time, on processors with AVX2. Its byte shifts stay
// within each 16-byte half, so the bytes n in front of each lane come from the pair of
// halves in front of it.
template <int N>
__attribute__((target("avx2"))) __m256i BytesBack(__m256i v, __m256i before) noexcept {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - N);
}

__attribute__((target("avx2"))) __m256i Bytes32(unsigned char b) noexcept {
    return _mm256_set1_epi8(static_cast<char>(b));
}

// Marks the lanes behind a byte `lead` that are `wrong` for it.
__attribute__((target("avx2"))) __m256i AfterLead(__m256i bad, __m256i back1, unsigned char lead,
                                                  __m256i wrong) noexcept {
    return _mm256_or_si256(bad, _mm256_and_si256(_mm256_cmpeq_epi8(back1, Bytes32(lead)), wrong));
}

__attribute__((target("avx2"))) unsigned IllFormedLanes32(__m256i v, __m256i before) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i back1 = BytesBack<1>(v, before);
    const __m256i due =
        _mm256_or_si256(_mm256_subs_epu8(back1, Bytes32(0xBF)),
                        _mm256_or_si256(_mm256_subs_epu8(BytesBack<2>(v, before), Bytes32(0xDF)),
                                        _mm256_subs_epu8(BytesBack<3>(v, before), Bytes32(0xEF))));
    const __m256i continuation = _mm256_cmpgt_epi8(Bytes32(0xC0), v);
    __m256i bad = _mm256_xor_si256(_mm256_cmpgt_epi8(due, zero), continuation);
    bad =
        _mm256_or_si256(bad, _mm256_cmpeq_epi8(_mm256_and_si256(v, Bytes32(0xFE)), Bytes32(0xC0)));
    bad = _mm256_or_si256(bad, _mm256_cmpgt_epi8(_mm256_subs_epu8(v, Bytes32(0xF4)), zero));
    bad = AfterLead(bad, back1, 0xE0, _mm256_cmpgt_epi8(Bytes32(0xA0), v));  // overlong
    bad = AfterLead(bad, back1, 0xED, _mm256_cmpgt_epi8(v, Bytes32(0x9F)));  // surrogate
    bad = AfterLead(bad, back1, 0xF0, _mm256_cmpgt_epi8(Bytes32(0x90), v));  // overlong
    bad = AfterLead(bad, back1, 0xF4, _mm256_cmpgt_epi8(v, Bytes32(0x8F)));  // beyond U+10FFFF
    return static_cast<unsigned>(_mm256_movemask_epi8(bad));
}

__attribute__((target("avx2"))) unsigned StopLanes32(__m256i v, StopBytes stops) noexcept {
    if (!stops.any)
        return 0;
    return static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(stops.first)),
                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8(stops.second)))));
}

// FirstTroubleBy16 with blocks of 32 bytes, the last ones left to it.
__attribute__((target("avx2"))) const char* FirstTroubleBy32(const char* p, const char* end,
                                                             StopBytes stops) noexcept {
    const char* const start = p;
    __m256i before = _mm256_setzero_si256();
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const bool ascii = _mm256_movemask_epi8(_mm256_or_si256(v, before)) == 0;
        const unsigned ill = ascii ? 0 : IllFormedLanes32(v, before);
        const unsigned stop = StopLanes32(v, stops);
        if (ill != 0)
            return FirstTroubleByByte(CharacterStart(p, start), end, stops);
        if (stop != 0)
            return p + std::countr_zero(stop);
        before = v;
    }
    return FirstTroubleBy16(start, p, end, _mm256_extracti128_si256(before, 1), stops);
}

bool HasAvx2() noexcept {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The first stop byte or ill-formed sequence from p on, as many bytes at a time as the
// processor takes; one at a time without SSE2.
const char* FirstTrouble(const char* p, const char* end, StopBytes stops,
                         bool widest = true) noexcept {
#ifdef LUMIVO_AVX2
    if (widest && HasAvx2())
        return FirstTroubleBy32(p, end, stops);
#else
    (void)widest;
#endif
#ifdef LUMIVO_SSE2
    return FirstTroubleBy16(p, p, end, _mm_setzero_si128(), stops);
#else
    return FirstTroubleByByte(p, end, stops);
#endif
}

// Where the well-formed UTF-8 from p on ends: at end, or at the first byte of an ill-formed
// sequence.
const char* WellFormedEnd(const char* p, const char* end) noexcept {
    return FirstTrouble(p, end, StopBytes{false, 0, 0});
}
}  // namespace

const char* FindIllFormedOr(const char* p, const char* end, char stop, char alsoStop) noexcept {
    return FirstTrouble(p, end, StopBytes{true, stop, alsoStop});
}

const char* FindIllFormedOrBy16(const char* p, const char* end, char stop, char alsoStop) noexcept {
    return FirstTrouble(p, end, StopBytes{true, stop, alsoStop}, false);
}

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

namespace {
// The length of the sequence that a byte 0x80 or above starts, as the encoders write it: 1
// for a byte that starts none.
std::size_t LengthFromLead(unsigned char lead) noexcept {
    return lead < 0xC0 || lead >= 0xF8 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The value of a sequence of 2 to 4 bytes, its continuation bytes taken as they stand.
char32_t ValueOf(const unsigned char* bytes, std::size_t length) noexcept {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = bytes[0] & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (bytes[k] & 0x3Fu);
    return cp;
}

void PutUnits(char32_t cp, std::u16string& units) {
    if (cp < 0x10000) {
        units.push_back(static_cast<char16_t>(cp));
        return;
    }
    units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
}
}  // namespace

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
        const std::size_t length = LengthFromLead(b);
        if (length == 1 || count - i < length) {
            // Never written so; a stray byte stays visible rather than lost.
            units.push_back(kReplacement);
            i += length == 1 ? 1 : count - i;
            continue;
        }
        PutUnits(ValueOf(bytes + i, length), units);
        i += length;
    }
    return units;
}

namespace {
// The one encoder behind both policies for unpaired surrogates.
template <bool kKeepLoneSurrogates>
char* Encode(std::u16string_view text, char* out) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
            continue;
        }
        if (IsHigh(cp) && i + 1 < text.size() && IsLow(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (!kKeepLoneSurrogates && (IsHigh(cp) || IsLow(cp))) {
            cp = kReplacement;
        }
        // A lone surrogate kept takes the three bytes of any other unit above U+07FF.
        out = PutCodePoint(cp, out);
    }
    return out;
}
}  // namespace

std::size_t Utf8Length(std::u16string_view text) noexcept {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

char* EncodeUtf8KeepingLoneSurrogates(std::u16string_view text, char* out) noexcept {
    return Encode<true>(text, out);
}

char* EncodeUtf8ReplacingLoneSurrogates(std::u16string_view text, char* out) noexcept {
    return Encode<false>(text, out);
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out(Utf8Length(text), '\0');
    out.resize(
        static_cast<std::size_t>(EncodeUtf8ReplacingLoneSurrogates(text, out.data()) - out.data()));
    return out;
}

}  // namespace platform
