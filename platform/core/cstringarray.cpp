#include "platform/core/cstringarray.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/core/alloc.h"
#include "platform/core/byte_scan.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"

namespace {

// Past these the offsets and the header's fields would not hold the numbers.
constexpr std::uint64_t kMaxFields = 0x3FFFFFFF;
constexpr std::uint64_t kMaxBytes = 0x3FFFFFFF;

bool IsHigh(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 bytes of the text, a lone surrogate taking three as any unit above U+07FF does.
std::size_t EncodedBytes(std::u16string_view text) noexcept {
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

unsigned char* Encode(std::u16string_view text, unsigned char* out) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            *out++ = static_cast<unsigned char>(cp);
            continue;
        }
        if (cp < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        } else if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
            *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The bytes were written by Encode or came from the line reader, well-formed either way.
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

std::uint32_t CStringArray::EndAt(const Block* block, std::size_t i) noexcept {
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

void CStringArray::ResolveEnds() const noexcept {
    Block* const block = m_block;
    if (block == nullptr || !block->pendingEnds)
        return;
    // The split put the end of its last piece in place, and the index of its first piece
    // in the slot before; the separator is the byte behind the last piece.
    const std::uint32_t last = block->count - 1;
    const std::uint32_t end = EndAt(block, last);
    std::uint32_t next = EndAt(block, last - 1);
    std::uint32_t at = next == 0 ? 0 : EndAt(block, next - 1) + 1;
    const unsigned char* const bytes = Bytes(block);
    const unsigned char separator = bytes[end];
    for (; next < last; ++at)
        if (bytes[at] == separator)
            SetEnd(block, next++, at);
    block->pendingEnds = 0;
}

std::size_t CStringArray::BlockBytes(std::uint64_t fieldRoom, std::uint64_t byteRoom) noexcept {
    return sizeof(Block) + fieldRoom * EndBytes(byteRoom) + byteRoom;
}

void CStringArray::FreeBlock(Block* block) noexcept {
    const std::size_t bytes = BlockBytes(block->fieldRoom, block->byteRoom);
    block->~Block();
    platform::FreePackedBlock(block, bytes);
}

bool CStringArray::Fits(std::uint64_t fields, std::uint64_t bytes) const noexcept {
    return m_block != nullptr && fields <= m_block->fieldRoom && bytes <= m_block->byteRoom;
}

INT_PTR CStringArray::Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return index;
}

void CStringArray::Regrow(std::uint64_t fieldRoom, std::uint64_t byteRoom) {
    if (fieldRoom > kMaxFields || byteRoom > kMaxBytes)
        throw CMemoryException();
    static_assert(alignof(Block) <= platform::kPackedAlignment);
    void* storage = platform::AllocatePackedBlock(BlockBytes(fieldRoom, byteRoom));
    Block* const block = new (storage) Block{};
    block->fieldRoom = static_cast<std::uint32_t>(fieldRoom);
    block->byteRoom = static_cast<std::uint32_t>(byteRoom);
    if (m_block != nullptr) {
        block->count = m_block->count;
        for (std::uint32_t i = 0; i < m_block->count; ++i)
            SetEnd(block, i, EndAt(m_block, i));
        std::memcpy(Bytes(block), Bytes(m_block), BytesUsed());
        FreeBlock(m_block);
    }
    m_block = block;
}

void CStringArray::Reserve(INT_PTR fields, INT_PTR bytes) {
    if (fields < 0 || bytes < 0)
        throw CInvalidArgException();
    ResolveEnds();
    const std::uint64_t needFields =
        static_cast<std::uint64_t>(GetSize()) + static_cast<std::uint64_t>(fields);
    // Every text is followed by one byte of its own (see Add).
    const std::uint64_t needBytes = std::uint64_t{BytesUsed()} + static_cast<std::uint64_t>(bytes) +
                                    static_cast<std::uint64_t>(fields);
    if (!Fits(needFields, needBytes))
        Regrow(std::max<std::uint64_t>(needFields, m_block ? m_block->fieldRoom : 0),
               std::max<std::uint64_t>(needBytes, m_block ? m_block->byteRoom : 0));
}

INT_PTR CStringArray::Add(std::u16string_view text) {
    ResolveEnds();
    const std::uint64_t count = static_cast<std::uint64_t>(GetSize());
    const std::uint64_t used = BytesUsed();
    const std::size_t bytes = EncodedBytes(text);
    // The text and the one byte behind it, which splitting fills with the separator.
    const std::uint64_t needBytes = used + bytes + 1;
    if (!Fits(count + 1, needBytes)) {
        const std::uint64_t fieldRoom = m_block ? m_block->fieldRoom : 0;
        const std::uint64_t byteRoom = m_block ? m_block->byteRoom : 0;
        Regrow(Grown(fieldRoom, count + 1, 4), Grown(byteRoom, needBytes, 16));
    }
    unsigned char* const end = Encode(text, Bytes(m_block) + used);
    *end = 0;
    SetEnd(m_block, count, static_cast<std::uint32_t>(used + bytes));
    ++m_block->count;
    return static_cast<INT_PTR>(count);
}

void CStringArray::AddSplit(std::string_view text, char separator) {
    if (static_cast<unsigned char>(separator) >= 0x80)
        throw CInvalidArgException();
    const std::size_t separators =
        platform::bytes::CountByte(text.data(), text.data() + text.size(), separator);
    Reserve(static_cast<INT_PTR>(separators + 1), static_cast<INT_PTR>(text.size() - separators));
    // The text goes in whole: its separators are the bytes that stand behind each piece,
    // the last piece gets one too.
    Block* const block = m_block;
    const std::uint32_t used = BytesUsed();
    unsigned char* const at = Bytes(block) + used;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = static_cast<unsigned char>(separator);
    // Only the last end now (it tells how many bytes are used); the others wait until a
    // piece is read, their first slot holding where the split began.
    const std::uint32_t first = block->count;
    const auto pieces = static_cast<std::uint32_t>(separators + 1);
    SetEnd(block, first + pieces - 1, used + static_cast<std::uint32_t>(text.size()));
    if (pieces > 1) {
        SetEnd(block, first + pieces - 2, first);
        block->pendingEnds = 1;
    }
    block->count = first + pieces;
}

CString CStringArray::GetAt(INT_PTR index) const {
    const auto i = static_cast<std::size_t>(Checked(index));
    ResolveEnds();
    const std::uint32_t start = i == 0 ? 0 : EndAt(m_block, i - 1) + 1;
    return Decode(Bytes(m_block) + start, EndAt(m_block, i) - start);
}

void CStringArray::RemoveAll() noexcept {
    if (m_block == nullptr)
        return;
    FreeBlock(m_block);
    m_block = nullptr;
}
