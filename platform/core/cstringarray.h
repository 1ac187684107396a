#pragma once
// CStringArray: an ordered list of texts (a roster record).
//
// All the texts of one array share a single block: a small header, the end offset of every
// text, then the units of the texts one after the other, each followed by one unit more
// (so that a split line can be stored as it stands, its separators in those places). When every
// unit fits in 8 bits (plain Latin text, digits, punctuation) they are kept one byte each,
// otherwise as UTF-16. A record of six short fields thus costs one allocation of about the size of
// its text, where one CString per field would cost several times that. Reading a text gives a
// CString of its own; the array holds no CString objects.
//
// The object itself is one pointer, so arrays of records move it bitwise and never touch
// the texts.
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/core/carray.h"
#include "platform/core/cstring.h"
#include "platform/core/types.h"

class CStringArray {
  public:
    CStringArray() noexcept = default;
    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;
    CStringArray(CStringArray&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    CStringArray& operator=(CStringArray&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ~CStringArray() { RemoveAll(); }

    INT_PTR GetSize() const noexcept { return m_block ? m_block->count : 0; }
    INT_PTR GetCount() const noexcept { return GetSize(); }
    bool IsEmpty() const noexcept { return GetSize() == 0; }
    INT_PTR GetUpperBound() const noexcept { return GetSize() - 1; }

    // Makes room for `fields` more texts with `units` more units in all, in one block, so
    // that adding them allocates nothing. `wide`: some unit among them needs 16 bits.
    void Reserve(INT_PTR fields, INT_PTR units, bool wide);

    // Appends a text behind the last one. On CMemoryException the array is unchanged.
    INT_PTR Add(std::u16string_view text);
    // Appends the pieces of text between separators, empty ones included: n separators
    // give n + 1 texts. One pass to measure, one to copy, one allocation at most; where
    // each piece ends is worked out when a piece is first read (a roster is loaded whole
    // but few of its records are ever read).
    void AddSplit(std::u16string_view text, char16_t separator);

    // Both throw CInvalidArgException outside 0 .. size - 1.
    CString GetAt(INT_PTR index) const;
    CString operator[](INT_PTR index) const { return GetAt(index); }

    void RemoveAll() noexcept;

    // True when every unit is kept in one byte (tests see the storage chosen).
    bool IsNarrow() const noexcept { return m_block == nullptr || !m_block->wide; }

  private:
    struct Block {
        std::uint32_t count;
        std::uint32_t fieldRoom;
        std::uint32_t unitRoom : 30;
        std::uint32_t wide : 1;
        // A split is stored but the ends of its pieces are not noted yet (see AddSplit).
        std::uint32_t pendingEnds : 1;
        // Followed by the end of every text (fieldRoom of them), then the units.
    };

    // Ends take two bytes each while every offset fits in them (nearly every record).
    static constexpr std::uint32_t kMaxShortEnd = 0xFFFF;
    static bool ShortEnds(const Block* block) noexcept { return block->unitRoom <= kMaxShortEnd; }
    static std::size_t EndBytes(const Block* block) noexcept { return ShortEnds(block) ? 2 : 4; }
    static unsigned char* EndsOf(Block* block) noexcept {
        return reinterpret_cast<unsigned char*>(block + 1);
    }
    static const unsigned char* EndsOf(const Block* block) noexcept {
        return reinterpret_cast<const unsigned char*>(block + 1);
    }
    static std::uint32_t EndAt(const Block* block, std::size_t i) noexcept;
    static void SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept;
    static void* Units(Block* block) noexcept {
        return EndsOf(block) + block->fieldRoom * EndBytes(block);
    }
    static const void* Units(const Block* block) noexcept {
        return EndsOf(block) + block->fieldRoom * EndBytes(block);
    }
    // What the block was allocated with, which freeing it needs.
    static std::size_t BlockBytes(std::uint64_t fieldRoom, std::uint64_t unitRoom,
                                  bool wide) noexcept;
    static void FreeBlock(Block* block) noexcept;
    // Units taken, the one behind the last text included.
    std::uint32_t UnitsUsed() const noexcept {
        return m_block && m_block->count ? EndAt(m_block, m_block->count - 1) + 1 : 0;
    }
    INT_PTR Checked(INT_PTR index) const;
    // Writes the text's units at `at`, and `behind` in the unit after them, narrowing them
    // when the block is narrow.
    static void WriteUnits(Block* block, std::uint32_t at, std::u16string_view text,
                           char16_t behind) noexcept;
    // True when the block has this room and width already.
    bool Fits(std::uint64_t fields, std::uint64_t units, bool wide) const noexcept;
    // Notes the ends that a split left pending; every use of the ends but the last one's
    // comes after this.
    void ResolveEnds() const noexcept;
    // Moves the texts into a new block with at least this room; the old block is freed.
    void Regrow(std::uint64_t fieldRoom, std::uint64_t unitRoom, bool wide);

    Block* m_block = nullptr;
};

template <>
struct IsRelocatable<CStringArray> : std::true_type {};
