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

void CStringArray::AppendSplitEnds(Block* block, std::uint32_t from, std::uint32_t size) noexcept {
    const unsigned char* const bytes = Bytes(block);
    const unsigned char separator = bytes[from + size];
    for (std::uint32_t at = from; at < from + size; ++at)
        if (bytes[at] == separator)
            SetEnd(block, block->count++, at);
    SetEnd(block, block->count++, from + size);
}

std::size_t CStringArray::BlockBytes(std::uint64_t fieldRoom, std::uint64_t byteRoom) noexcept {
    return sizeof(Block) + fieldRoom * EndBytes(byteRoom) + byteRoom;
}

CStringArray::Block* CStringArray::NewBlock(std::uint64_t fieldRoom, std::uint64_t byteRoom) {
    if (fieldRoom > kMaxFields || byteRoom > kMaxBytes)
        throw CMemoryException();
    static_assert(alignof(Block) <= platform::kPackedAlignment);
    void* storage = platform::AllocatePackedBlock(BlockBytes(fieldRoom, byteRoom));
    return new (storage) Block{Head{0, static_cast<std::uint32_t>(byteRoom)}, 0,
                               static_cast<std::uint32_t>(fieldRoom)};
}

void CStringArray::FreeStorage() noexcept {
    if (m_head == nullptr)
        return;
    if (IsLine()) {
        Line* const line = AsLine();
        const std::size_t bytes = LineBlockBytes(line->head.bytes);
        line->~Line();
        platform::FreePackedBlock(line, bytes);
    } else {
        Block* const block = AsBlock();
        const std::size_t bytes = BlockBytes(block->fieldRoom, block->head.bytes);
        block->~Block();
        platform::FreePackedBlock(block, bytes);
    }
    m_head = nullptr;
}

INT_PTR CStringArray::GetSize() const noexcept {
    if (m_head == nullptr)
        return 0;
    if (!IsLine())
        return AsBlock()->count;
    const auto* const bytes = reinterpret_cast<const char*>(LineBytes(AsLine()));
    const std::size_t size = m_head->bytes;
    // The separator stands behind the line's bytes.
    return static_cast<INT_PTR>(platform::bytes::CountByte(bytes, bytes + size, bytes[size]) + 1);
}

std::size_t CStringArray::StoredBytes() const noexcept {
    if (m_head == nullptr)
        return 0;
    return IsLine() ? std::size_t{m_head->bytes} + 1 : BytesUsed(AsBlock());
}

INT_PTR CStringArray::Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return index;
}

CStringArray::Block* CStringArray::Texts(std::uint64_t fieldRoom, std::uint64_t byteRoom) {
    if (m_head != nullptr && !IsLine()) {
        Block* const block = AsBlock();
        if (fieldRoom <= block->fieldRoom && byteRoom <= block->head.bytes)
            return block;
    }
    Block* const block = NewBlock(fieldRoom, byteRoom);
    if (IsLine()) {
        // The line's separators are the bytes behind its pieces; its last byte, the one
        // behind the last piece.
        const std::uint32_t size = m_head->bytes;
        std::memcpy(Bytes(block), LineBytes(AsLine()), size + 1);
        AppendSplitEnds(block, 0, size);
    } else if (m_head != nullptr) {
        Block* const old = AsBlock();
        block->count = old->count;
        for (std::uint32_t i = 0; i < old->count; ++i)
            SetEnd(block, i, EndAt(old, i));
        std::memcpy(Bytes(block), Bytes(old), BytesUsed(old));
    }
    FreeStorage();
    m_head = &block->head;
    return block;
}

std::uint64_t CStringArray::FieldRoom() const noexcept {
    if (m_head == nullptr)
        return 0;
    return IsLine() ? static_cast<std::uint64_t>(GetSize()) : AsBlock()->fieldRoom;
}

std::uint64_t CStringArray::ByteRoom() const noexcept {
    if (m_head == nullptr)
        return 0;
    return IsLine() ? StoredBytes() : m_head->bytes;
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
    if (m_head == nullptr) {
        // Kept as the line it is: one copy, nothing counted.
        if (text.size() >= kMaxBytes)
            throw CMemoryException();
        static_assert(alignof(Line) <= platform::kPackedAlignment);
        void* storage = platform::AllocatePackedBlock(LineBlockBytes(text.size()));
        Line* const line = new (storage) Line{Head{1, static_cast<std::uint32_t>(text.size())}};
        unsigned char* const bytes = LineBytes(line);
        std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = static_cast<unsigned char>(separator);
        m_head = &line->head;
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
    AppendSplitEnds(block, used, static_cast<std::uint32_t>(text.size()));
}

CString CStringArray::GetAt(INT_PTR index) const {
    if (IsLine()) {
        // The pieces are found by scanning: a line is short, and few are ever read.
        if (index < 0)
            throw CInvalidArgException();
        const unsigned char* const bytes = LineBytes(AsLine());
        const unsigned char* const end = bytes + m_head->bytes;
        const unsigned char separator = *end;
        const unsigned char* start = bytes;
        for (INT_PTR i = 0; i < index; ++i) {
            const void* const next =
                std::memchr(start, separator, static_cast<std::size_t>(end - start));
            if (next == nullptr)
                throw CInvalidArgException();
            start = static_cast<const unsigned char*>(next) + 1;
        }
        const void* const stop =
            std::memchr(start, separator, static_cast<std::size_t>(end - start));
        const auto* const pieceEnd = stop ? static_cast<const unsigned char*>(stop) : end;
        return Decode(start, static_cast<std::size_t>(pieceEnd - start));
    }
    const auto i = static_cast<std::size_t>(Checked(index));
    Block* const block = AsBlock();
    const std::uint32_t start = i == 0 ? 0 : EndAt(block, i - 1) + 1;
    return Decode(Bytes(block) + start, EndAt(block, i) - start);
}
