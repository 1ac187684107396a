#include "platform/core/cstringarray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"

namespace {

// Past these the offsets and the header's fields would not hold the numbers.
constexpr std::uint64_t kMaxFields = 0x3FFFFFFF;
constexpr std::uint64_t kMaxUnits = 0x3FFFFFFF;

bool NeedsWide(std::u16string_view text) noexcept {
    // An OR over all units, without an early exit, so that the loop vectorises.
    char16_t bits = 0;
    for (const char16_t unit : text)
        bits |= unit;
    return bits > 0xFF;
}

// Room after growth: what is needed, but at least half as much again as before.
std::uint64_t Grown(std::uint64_t room, std::uint64_t needed, std::uint64_t least) {
    return needed <= room ? room : std::max({needed, room + room / 2, least});
}

}  // namespace

std::uint32_t CStringArray::EndAt(const Block* block, std::size_t i) noexcept {
    if (ShortEnds(block)) {
        std::uint16_t end;
        std::memcpy(&end, EndsOf(block) + i * 2, sizeof end);
        return end;
    }
    std::uint32_t end;
    std::memcpy(&end, EndsOf(block) + i * 4, sizeof end);
    return end;
}

void CStringArray::SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept {
    if (ShortEnds(block)) {
        const auto shortEnd = static_cast<std::uint16_t>(end);
        std::memcpy(EndsOf(block) + i * 2, &shortEnd, sizeof shortEnd);
    } else {
        std::memcpy(EndsOf(block) + i * 4, &end, sizeof end);
    }
}

void CStringArray::ResolveEnds() const noexcept {
    Block* const block = m_block;
    if (block == nullptr || !block->pendingEnds)
        return;
    // The split put the end of its last piece in place, and the index of its first piece
    // in the slot before; the separator is the unit behind the last piece.
    const std::uint32_t last = block->count - 1;
    const std::uint32_t end = EndAt(block, last);
    std::uint32_t next = EndAt(block, last - 1);
    std::uint32_t at = next == 0 ? 0 : EndAt(block, next - 1) + 1;
    const auto unitAt = [block](std::uint32_t i) -> char16_t {
        return block->wide ? static_cast<const char16_t*>(Units(block))[i]
                           : static_cast<const unsigned char*>(Units(block))[i];
    };
    const char16_t separator = unitAt(end);
    for (; next < last; ++at)
        if (unitAt(at) == separator)
            SetEnd(block, next++, at);
    block->pendingEnds = 0;
}

void CStringArray::WriteUnits(Block* block, std::uint32_t at, std::u16string_view text,
                              char16_t behind) noexcept {
    if (block->wide) {
        char16_t* to = static_cast<char16_t*>(Units(block)) + at;
        std::memcpy(to, text.data(), text.size() * sizeof(char16_t));
        to[text.size()] = behind;
    } else {
        unsigned char* to = static_cast<unsigned char*>(Units(block)) + at;
        for (std::size_t i = 0; i < text.size(); ++i)
            to[i] = static_cast<unsigned char>(text[i]);
        to[text.size()] = static_cast<unsigned char>(behind);
    }
}

bool CStringArray::Fits(std::uint64_t fields, std::uint64_t units, bool wide) const noexcept {
    return m_block != nullptr && fields <= m_block->fieldRoom && units <= m_block->unitRoom &&
           wide == !IsNarrow();
}

INT_PTR CStringArray::Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return index;
}

std::size_t CStringArray::BlockBytes(std::uint64_t fieldRoom, std::uint64_t unitRoom,
                                     bool wide) noexcept {
    // The ends take an even number of bytes, so UTF-16 units after them stay aligned.
    return sizeof(Block) + fieldRoom * (unitRoom <= kMaxShortEnd ? 2 : 4) +
           unitRoom * (wide ? sizeof(char16_t) : 1);
}

void CStringArray::FreeBlock(Block* block) noexcept {
    const std::size_t bytes = BlockBytes(block->fieldRoom, block->unitRoom, block->wide != 0);
    block->~Block();
    platform::FreePackedBlock(block, bytes);
}

void CStringArray::Regrow(std::uint64_t fieldRoom, std::uint64_t unitRoom, bool wide) {
    if (fieldRoom > kMaxFields || unitRoom > kMaxUnits)
        throw CMemoryException();
    const std::size_t width = wide ? sizeof(char16_t) : 1;
    void* storage = platform::AllocatePackedBlock(BlockBytes(fieldRoom, unitRoom, wide));
    Block* const block = new (storage) Block{};
    block->fieldRoom = static_cast<std::uint32_t>(fieldRoom);
    block->unitRoom = static_cast<std::uint32_t>(unitRoom);
    block->wide = wide ? 1 : 0;
    if (m_block != nullptr) {
        block->count = m_block->count;
        for (std::uint32_t i = 0; i < m_block->count; ++i)
            SetEnd(block, i, EndAt(m_block, i));
        const std::uint32_t used = UnitsUsed();
        const void* const from = Units(m_block);
        if (m_block->wide || !wide) {
            std::memcpy(Units(block), from, used * width);
        } else {
            const auto* narrow = static_cast<const unsigned char*>(from);
            auto* to = static_cast<char16_t*>(Units(block));
            for (std::uint32_t i = 0; i < used; ++i)
                to[i] = narrow[i];
        }
        FreeBlock(m_block);
    }
    m_block = block;
}

void CStringArray::Reserve(INT_PTR fields, INT_PTR units, bool wide) {
    if (fields < 0 || units < 0)
        throw CInvalidArgException();
    ResolveEnds();
    const std::uint64_t needFields =
        static_cast<std::uint64_t>(GetSize()) + static_cast<std::uint64_t>(fields);
    // Every text is followed by one unit of its own (see Add).
    const std::uint64_t needUnits = std::uint64_t{UnitsUsed()} + static_cast<std::uint64_t>(units) +
                                    static_cast<std::uint64_t>(fields);
    const bool needWide = wide || !IsNarrow();
    if (!Fits(needFields, needUnits, needWide))
        Regrow(std::max<std::uint64_t>(needFields, m_block ? m_block->fieldRoom : 0),
               std::max<std::uint64_t>(needUnits, m_block ? m_block->unitRoom : 0), needWide);
}

INT_PTR CStringArray::Add(std::u16string_view text) {
    ResolveEnds();
    const bool wide = !IsNarrow() || NeedsWide(text);
    const std::uint64_t count = static_cast<std::uint64_t>(GetSize());
    const std::uint64_t used = UnitsUsed();
    // The text and the one unit behind it, which splitting fills with the separator.
    const std::uint64_t needUnits = used + text.size() + 1;
    if (!Fits(count + 1, needUnits, wide)) {
        const std::uint64_t fieldRoom = m_block ? m_block->fieldRoom : 0;
        const std::uint64_t unitRoom = m_block ? m_block->unitRoom : 0;
        Regrow(Grown(fieldRoom, count + 1, 4), Grown(unitRoom, needUnits, 16), wide);
    }
    WriteUnits(m_block, static_cast<std::uint32_t>(used), text, 0);
    SetEnd(m_block, count, static_cast<std::uint32_t>(used + text.size()));
    ++m_block->count;
    return static_cast<INT_PTR>(count);
}

void CStringArray::AddSplit(std::u16string_view text, char16_t separator) {
    std::size_t separators = 0;
    char16_t bits = 0;
    for (const char16_t unit : text) {
        separators += unit == separator;
        bits |= unit;
    }
    Reserve(static_cast<INT_PTR>(separators + 1), static_cast<INT_PTR>(text.size() - separators),
            bits > 0xFF);
    // The text goes in whole: its separators are the units that stand behind each piece,
    // the last piece gets one too.
    Block* const block = m_block;
    const std::uint32_t used = UnitsUsed();
    const auto size = static_cast<std::uint32_t>(text.size());
    WriteUnits(block, used, text, separator);
    // Only the last end now (it tells how many units are used); the others wait until a
    // piece is read, their first slot holding where the split began.
    const std::uint32_t first = block->count;
    const auto pieces = static_cast<std::uint32_t>(separators + 1);
    SetEnd(block, first + pieces - 1, used + size);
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
    const std::size_t length = EndAt(m_block, i) - start;
    if (m_block->wide)
        return CString(
            std::u16string_view(static_cast<const char16_t*>(Units(m_block)) + start, length));
    return CString::FromLatin1(
        std::string_view(static_cast<const char*>(Units(m_block)) + start, length));
}

void CStringArray::RemoveAll() noexcept {
    if (m_block == nullptr)
        return;
    FreeBlock(m_block);
    m_block = nullptr;
}
