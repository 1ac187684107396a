#pragma once
// The byte scans of the text reader and the string arrays. They look at 16 bytes at a time
// with SSE2 (every x86-64 processor has it) and one at a time only where the processor has
// no SSE2 or the range is shorter than 16 bytes. A range's last, partial 16 bytes are looked at
// again as the last 16 bytes of the range, the lanes seen before ignored, so no scan reads outside
// its range.
#include <bit>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#define LUMIVO_SSE2 1
#endif

namespace platform::bytes {

#ifdef LUMIVO_SSE2
namespace detail {
inline __m128i Load(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The first byte whose lane `match` marks (a vector of 16 lanes in, lanes of all ones where
// a byte matches out), end when none does; null for a range shorter than 16 bytes, which
// the caller's plain loop takes.
template <typename Match>
const char* FindFirst(const char* p, const char* end, Match match) noexcept {
    if (end - p < 16)
        return nullptr;
    for (; end - p >= 16; p += 16) {
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(match(Load(p)))); mask != 0)
            return p + std::countr_zero(mask);
    }
    if (p == end)
        return end;
    // The rest as the range's last 16 bytes, less the lanes already looked at.
    const auto left = static_cast<unsigned>(end - p);
    const auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(match(Load(end - 16)))) >> (16 - left);
    return mask != 0 ? p + std::countr_zero(mask) : end;
}
}  // namespace detail
#endif

// The first byte at or after p whose value is `limit` or less, or end.
inline const char* FindAtMost(const char* p, const char* end, unsigned char limit) noexcept {
#ifdef LUMIVO_SSE2
    // Unsigned v <= limit exactly where min(v, limit) is v.
    const __m128i most = _mm_set1_epi8(static_cast<char>(limit));
    if (const char* found = detail::FindFirst(
            p, end, [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, most), v); }))
        return found;
#endif
    while (p != end && static_cast<unsigned char>(*p) > limit)
        ++p;
    return p;
}

// The first byte at or after p that is not ASCII (0x80 or above), or end.
inline const char* FindNonAscii(const char* p, const char* end) noexcept {
#ifdef LUMIVO_SSE2
    // The top bit of a lane is its movemask bit.
    if (const char* found = detail::FindFirst(p, end, [](__m128i v) { return v; }))
        return found;
#endif
    while (p != end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// The first byte at or after p that is `byte`, or end: memchr's search, inline. A line is a
// few blocks long, and a C library's memchr may look at one byte at a time (Wine's does).
inline const char* FindByte(const char* p, const char* end, char byte) noexcept {
#ifdef LUMIVO_SSE2
    const __m128i pattern = _mm_set1_epi8(byte);
    if (const char* found =
            detail::FindFirst(p, end, [&](__m128i v) { return _mm_cmpeq_epi8(v, pattern); }))
        return found;
#endif
    while (p != end && *p != byte)
        ++p;
    return p;
}

// The first byte at or after p that is `a` or `b`, or end.
inline const char* FindEither(const char* p, const char* end, char a, char b) noexcept {
#ifdef LUMIVO_SSE2
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    if (const char* found = detail::FindFirst(p, end, [&](__m128i v) {
            return _mm_or_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(v, second));
        }))
        return found;
#endif
    while (p != end && *p != a && *p != b)
        ++p;
    return p;
}

// How many of the bytes from p to end are `byte`.
inline std::size_t CountByte(const char* p, const char* end, char byte) noexcept {
    std::size_t count = 0;
#ifdef LUMIVO_SSE2
    if (end - p >= 16) {
        const __m128i pattern = _mm_set1_epi8(byte);
        const __m128i zero = _mm_setzero_si128();
        const auto add = [&](__m128i sums) {
            // Each lane holds a count below 256; the sums of the two halves' lanes.
            const __m128i total = _mm_sad_epu8(sums, zero);
            count += static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
                     static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
        };
        while (end - p >= 16) {
            // A match is lane -1, so subtracting counts it; flushed before a lane could wrap.
            __m128i sums = zero;
            for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16)
                sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(detail::Load(p), pattern));
            add(sums);
        }
        if (p != end) {
            // Lanes from 16 - left on: zeros then ones, read from the middle of this table.
            // clang-format off
            alignas(16) static constexpr unsigned char kLastLanes[32] = {
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            // clang-format on
            const auto left = static_cast<std::size_t>(end - p);
            const __m128i lanes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastLanes + left));
            const __m128i matches =
                _mm_and_si128(_mm_cmpeq_epi8(detail::Load(end - 16), pattern), lanes);
            add(_mm_sub_epi8(zero, matches));
        }
        return count;
    }
#endif
    for (; p != end; ++p)
        count += *p == byte;
    return count;
}

}  // namespace platform::bytes
