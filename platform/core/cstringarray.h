#pragma once
// CStringArray: an ordered list of texts (a roster record).
//
// All the texts of one array share a single block: a small header, the end offset of every
// text, then the texts one after the other as UTF-8, each followed by one byte more (so that
// a split line is stored as it stands, its separators in those places). Roster text is
// mostly Latin, so UTF-8 takes about a byte per character, and the record is about the size
// of its line in the file; one CString per field would cost several times that. Reading a
// text decodes it into a CString of its own; the array holds no CString objects. Texts come
// back unit for unit: a lone surrogate is kept as its own three bytes (the generalised form
// of UTF-8 that allows them), which a roster file cannot hold but an Add can.
//
// Two choices remain beside the one layout, each for what it saves:
// - Ends take the fewest bytes that hold the block's offsets: one up to 255 bytes of text
//   (nearly every record), two up to 65,535, four beyond: a typical six-field record saves
//   6 or 18 bytes, on a million records 6 or 18 MB, which a new process pays for in page
//   faults as well as in memory.
// - A split notes only the end of its last piece; the others are found by scanning for the
//   separator the first time any text is read. A roster is loaded whole but few of its
//   records are ever read, so the load does not pay for ends it would rarely use.
//
// The block comes from the packed blocks (alloc.h), so a pool of records costs no heap
// bookkeeping. The object itself is one pointer, so arrays of records move it bitwise and
// never touch the texts.
#include <cstddef>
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

    // Makes room for `fields` more texts of `bytes` bytes of UTF-8 in all, in one block, so
    // that adding them allocates nothing.
    void Reserve(INT_PTR fields, INT_PTR bytes);

    // Appends a text behind the last one. On CMemoryException the array is unchanged.
    INT_PTR Add(std::u16string_view text);
    // Appends the pieces of a UTF-8 text between separators, empty ones included: n
    // separators give n + 1 texts. The text is stored as it stands, in one allocation at
    // most, so it must be UTF-8 as the line reader gives it (well-formed); the separator
    // must be below U+0080, so that its byte never occurs inside a character.
    void AddSplit(std::string_view text, char separator);

    // Both throw CInvalidArgException outside 0 .. size - 1.
    CString GetAt(INT_PTR index) const;
    CString operator[](INT_PTR index) const { return GetAt(index); }

    void RemoveAll() noexcept;

    // Bytes the texts take in the block, the one behind each text included (tests check
    // the layout: the UTF-8 length of every text plus one).
    std::size_t StoredBytes() const noexcept { return BytesUsed(); }

  private:
    struct Block {
        std::uint32_t count;
        std::uint32_t fieldRoom;
        std::uint32_t byteRoom : 31;
        // A split is stored but the ends of its pieces are not noted yet (see AddSplit).
        std::uint32_t pendingEnds : 1;
        // Followed by the end of every text (fieldRoom of them), then the bytes.
    };

    // The fewest bytes that hold every offset of a block of this many bytes.
    static constexpr std::size_t EndBytes(std::uint64_t byteRoom) noexcept {
        return byteRoom <= 0xFF ? 1 : byteRoom <= 0xFFFF ? 2 : 4;
    }
    static std::size_t EndBytes(const Block* block) noexcept { return EndBytes(block->byteRoom); }
    static unsigned char* EndsOf(const Block* block) noexcept {
        return reinterpret_cast<unsigned char*>(const_cast<Block*>(block) + 1);
    }
    static std::uint32_t EndAt(const Block* block, std::size_t i) noexcept;
    static void SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept;
    static unsigned char* Bytes(const Block* block) noexcept {
        return EndsOf(block) + block->fieldRoom * EndBytes(block);
    }
    // What the block was allocated with, which freeing it needs.
    static std::size_t BlockBytes(std::uint64_t fieldRoom, std::uint64_t byteRoom) noexcept;
    static void FreeBlock(Block* block) noexcept;
    // Bytes taken, the one behind the last text included.
    std::uint32_t BytesUsed() const noexcept {
        return m_block && m_block->count ? EndAt(m_block, m_block->count - 1) + 1 : 0;
    }
    INT_PTR Checked(INT_PTR index) const;
    bool Fits(std::uint64_t fields, std::uint64_t bytes) const noexcept;
    // Notes the ends that a split left pending; every use of the ends but the last one's
    // comes after this.
    void ResolveEnds() const noexcept;
    // Moves the texts into a new block with at least this room; the old block is freed.
    void Regrow(std::uint64_t fieldRoom, std::uint64_t byteRoom);

    Block* m_block = nullptr;
};

template <>
struct IsRelocatable<CStringArray> : std::true_type {};
