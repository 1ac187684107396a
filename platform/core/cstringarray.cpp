#include "platform/core/cstringarray.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/alloc.h"
#include "platform/core/byte_scan.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"

namespace {

// Past these the offsets and the heads would not hold the numbers.
constexpr std::uint64_t kMaxFields = 0x3FFFFFFF;
constexpr std::uint64_t kMaxBytes = 0x3FFFFFFF;

// A line's head: xxxxxxx1, a line of up to 127 bytes, its length in the upper seven bits;
// xxxxxx10, the first of four bytes whose upper 30 bits hold a longer line's length;
// texts with their ends start with kTextsForm.
constexpr unsigned char kTextsForm = 0;
constexpr std::size_t kShortLineBytes = 127;
constexpr std::size_t HeadBytes(std::size_t lineBytes) noexcept {
    return lineBytes <= kShortLineBytes ? 1 : 4;
}
// Between the pieces of a line: a byte that well-formed UTF-8 never holds.
constexpr unsigned char kPieceEnd = 0xFF;

void WriteHead(unsigned char* at, std::uint32_t lineBytes) noexcept {
    if (lineBytes <= kShortLineBytes) {
        at[0] = static_cast<unsigned char>(lineBytes << 1 | 1);
        return;
    }
    const std::uint32_t head = lineBytes << 2 | 2;
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(head >> (8 * i));
}

std::uint32_t ReadLineBytes(const unsigned char* at) noexcept {
    if (at[0] & 1)
        return at[0] >> 1;
    std::uint32_t head = 0;
    for (int i = 0; i < 4; ++i)
        head |= std::uint32_t{at[i]} << (8 * i);
    return head >> 2;
}

// Copies a line, every separator turned into kPieceEnd.
void CopyMarkingPieceEnds(unsigned char* out, const char* in, std::size_t size,
                          char separator) noexcept {
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i pattern = _mm_set1_epi8(separator);
        const auto mark = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
            // A separator's lane compares to all ones, which the OR leaves as kPieceEnd.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                             _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, pattern)));
        };
        std::size_t at = 0;
        for (; at + 16 <= size; at += 16)
            mark(at);
        // The last 16 bytes again, overlapping: each byte comes out the same either time.
        if (at < size)
            mark(size - 16);
        return;
    }
#endif
    for (std::size_t at = 0; at < size; ++at)
        out[at] = in[at] == separator ? kPieceEnd : static_cast<unsigned char>(in[at]);
}

// The bytes were written by Add or came from the line reader, well-formed either way.
CString Decode(const unsigned char* bytes, std::size_t count) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), count);
    const char* const end = text.data() + text.size();
    if (platform::bytes::FindNonAscii(text.data(), end) == end)
        return CString::FromLatin1(text);
    try {
        return CString(platform::WidenUtf8(text));
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
}

// Room after growth: what is needed, but at least half as much again as before.
std::uint64_t Grown(std::uint64_t room, std::uint64_t needed, std::uint64_t least) {
    return needed <= room ? room : std::max({needed, room + room / 2, least});
}

}  // namespace

std::uint32_t CStringArray::EndAt(Block* block, std::size_t i) noexcept {
    const unsigned char* const at = EndsOf(block) + i * EndBytes(block);
    switch (EndBytes(block)) {
        case 1:
            return at[0];
        case 2: {
            std::uint16_t end;
            std::memcpy(&end, at, sizeof end);
            return end;
        }
        default: {
            std::uint32_t end;
            std::memcpy(&end, at, sizeof end);
            return end;
        }
    }
}

void CStringArray::SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept {
    unsigned char* const at = EndsOf(block) + i * EndBytes(block);
    switch (EndBytes(block)) {
        case 1:
            at[0] = static_cast<unsigned char>(end);
            break;
        case 2: {
            const auto shortEnd = static_cast<std::uint16_t>(end);
            std::memcpy(at, &shortEnd, sizeof shortEnd);
            break;
        }
        default:
            std::memcpy(at, &end, sizeof end);
            break;
    }
}

void CStringArray::AppendSplitEnds(Block* block, std::uint32_t from, std::uint32_t size,
                                   unsigned char separator) noexcept {
    const unsigned char* const bytes = Bytes(block);
    for (std::uint32_t at = from; at < from + size; ++at)
        if (bytes[at] == separator)
            SetEnd(block, block->count++, at);
    SetEnd(block, block->count++, from + size);
}

bool CStringArray::IsLine() const noexcept {
    return m_block != nullptr && m_block[0] != kTextsForm;
}

CStringArray::Line CStringArray::AsLine() const noexcept {
    const std::uint32_t size = ReadLineBytes(m_block);
    return {m_block + HeadBytes(size), size};
}

std::size_t CStringArray::BlockBytes(std::uint64_t fieldRoom, std::uint64_t byteRoom) noexcept {
    return sizeof(Block) + fieldRoom * EndBytes(byteRoom) + byteRoom;
}

CStringArray::Block* CStringArray::NewBlock(std::uint64_t fieldRoom, std::uint64_t byteRoom) {
    if (fieldRoom > kMaxFields || byteRoom > kMaxBytes)
        throw CMemoryException();
    void* storage = platform::AllocateBlock(BlockBytes(fieldRoom, byteRoom));
    return new (storage) Block{kTextsForm, static_cast<std::uint32_t>(byteRoom), 0,
                               static_cast<std::uint32_t>(fieldRoom)};
}

void CStringArray::FreeStorage() noexcept {
    if (m_block == nullptr)
        return;
    if (IsLine()) {
        const std::uint32_t size = AsLine().size;
        platform::FreePackedBlock(m_block, HeadBytes(size) + size);
    } else {
        AsBlock()->~Block();
        platform::FreeBlock(m_block);
    }
    m_block = nullptr;
}

INT_PTR CStringArray::GetSize() const noexcept {
    if (m_block == nullptr)
        return 0;
    if (!IsLine())
        return AsBlock()->count;
    const Line line = AsLine();
    const auto* const bytes = reinterpret_cast<const char*>(line.bytes);
    return static_cast<INT_PTR>(
        platform::bytes::CountByte(bytes, bytes + line.size, static_cast<char>(kPieceEnd)) + 1);
}

std::size_t CStringArray::StoredBytes() const noexcept {
    if (m_block == nullptr)
        return 0;
    // A line's pieces take its bytes, the separators standing for the byte behind each
    // piece but the last.
    return IsLine() ? std::size_t{AsLine().size} + 1 : BytesUsed(AsBlock());
}

INT_PTR CStringArray::Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return index;
}

CStringArray::Block* CStringArray::Texts(std::uint64_t fieldRoom, std::uint64_t byteRoom) {
    if (m_block != nullptr && !IsLine()) {
        Block* const block = AsBlock();
        if (fieldRoom <= block->fieldRoom && byteRoom <= block->byteRoom)
            return block;
    }
    Block* const block = NewBlock(fieldRoom, byteRoom);
    if (IsLine()) {
        // The line's piece ends are the bytes behind its pieces; the last piece gets one.
        const Line line = AsLine();
        std::memcpy(Bytes(block), line.bytes, line.size);
        Bytes(block)[line.size] = kPieceEnd;
        AppendSplitEnds(block, 0, line.size, kPieceEnd);
    } else if (m_block != nullptr) {
        Block* const old = AsBlock();
        block->count = old->count;
        for (std::uint32_t i = 0; i < old->count; ++i)
            SetEnd(block, i, EndAt(old, i));
        std::memcpy(Bytes(block), Bytes(old), BytesUsed(old));
    }
    FreeStorage();
    m_block = &block->form;
    return block;
}

std::uint64_t CStringArray::FieldRoom() const noexcept {
    if (m_block == nullptr)
        return 0;
    return IsLine() ? static_cast<std::uint64_t>(GetSize()) : AsBlock()->fieldRoom;
}

std::uint64_t CStringArray::ByteRoom() const noexcept {
    if (m_block == nullptr)
        return 0;
    return IsLine() ? StoredBytes() : AsBlock()->byteRoom;
}

void CStringArray::Reserve(INT_PTR fields, INT_PTR bytes) {
    if (fields < 0 || bytes < 0)
        throw CInvalidArgException();
    const std::uint64_t needFields =
        static_cast<std::uint64_t>(GetSize()) + static_cast<std::uint64_t>(fields);
    // Every text is followed by one byte of its own (see Add).
    const std::uint64_t needBytes = std::uint64_t{StoredBytes()} +
                                    static_cast<std::uint64_t>(bytes) +
                                    static_cast<std::uint64_t>(fields);
    Texts(std::max(needFields, FieldRoom()), std::max(needBytes, ByteRoom()));
}

INT_PTR CStringArray::Add(std::u16string_view text) {
    const std::uint64_t count = static_cast<std::uint64_t>(GetSize());
    const std::uint64_t used = StoredBytes();
    const std::size_t bytes = platform::Utf8Length(text);
    // The text and the one byte behind it, which splitting fills with the separator.
    const std::uint64_t needBytes = used + bytes + 1;
    Block* const block = Texts(Grown(FieldRoom(), count + 1, 4), Grown(ByteRoom(), needBytes, 16));
    char* const end = platform::EncodeUtf8KeepingLoneSurrogates(
        text, reinterpret_cast<char*>(Bytes(block) + used));
    *end = 0;
    SetEnd(block, count, static_cast<std::uint32_t>(used + bytes));
    ++block->count;
    return static_cast<INT_PTR>(count);
}

void CStringArray::AddSplit(std::string_view text, char separator) {
    if (static_cast<unsigned char>(separator) >= 0x80)
        throw CInvalidArgException();
    if (m_block == nullptr) {
        // Kept as the line it is: one copy, nothing counted.
        if (text.size() >= kMaxBytes)
            throw CMemoryException();
        const auto size = static_cast<std::uint32_t>(text.size());
        auto* const block =
            static_cast<unsigned char*>(platform::AllocatePackedBlock(HeadBytes(size) + size));
        WriteHead(block, size);
        CopyMarkingPieceEnds(block + HeadBytes(size), text.data(), size, separator);
        m_block = block;
        return;
    }
    const std::size_t separators =
        platform::bytes::CountByte(text.data(), text.data() + text.size(), separator);
    Reserve(static_cast<INT_PTR>(separators + 1), static_cast<INT_PTR>(text.size() - separators));
    // The text goes in whole: its separators are the bytes that stand behind each piece,
    // the last piece gets one too.
    Block* const block = AsBlock();
    const std::uint32_t used = BytesUsed(block);
    unsigned char* const at = Bytes(block) + used;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = static_cast<unsigned char>(separator);
    AppendSplitEnds(block, used, static_cast<std::uint32_t>(text.size()),
                    static_cast<unsigned char>(separator));
}

CString CStringArray::GetAt(INT_PTR index) const {
    if (IsLine()) {
        // The pieces are found by scanning: a line is short, and few are ever read.
        if (index < 0)
            throw CInvalidArgException();
        const Line line = AsLine();
        const unsigned char* const end = line.bytes + line.size;
        const unsigned char* start = line.bytes;
        for (INT_PTR i = 0; i < index; ++i) {
            const void* const next =
                std::memchr(start, kPieceEnd, static_cast<std::size_t>(end - start));
            if (next == nullptr)
                throw CInvalidArgException();
            start = static_cast<const unsigned char*>(next) + 1;
        }
        const void* const stop =
            std::memchr(start, kPieceEnd, static_cast<std::size_t>(end - start));
        const auto* const pieceEnd = stop ? static_cast<const unsigned char*>(stop) : end;
        return Decode(start, static_cast<std::size_t>(pieceEnd - start));
    }
    const auto i = static_cast<std::size_t>(Checked(index));
    Block* const block = AsBlock();
    const std::uint32_t start = i == 0 ? 0 : EndAt(block, i - 1) + 1;
    return Decode(Bytes(block) + start, EndAt(block, i) - start);
}
