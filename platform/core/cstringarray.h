#pragma once
// CStringArray: an ordered list of texts (a roster record).
//
// All the texts of one array share a single block, as UTF-8: roster text is mostly Latin,
// so UTF-8 takes about a byte per character, and a record is about the size of its line in
// the file; one CString per field would cost several times that. Reading a text decodes it
// into a CString of its own; the array holds no CString objects. Texts come back unit for
// unit: a lone surrogate is kept as its own three bytes (the generalised form of UTF-8 that
// allows them), which a roster file cannot hold but an Add can.
//
// The block has one of two forms, told apart by its first word:
// - A line: what AddSplit puts in an empty array, the loader's every record. The line's
//   bytes as they stand, then the separator once more; the pieces are found by scanning for
//   the separator when they are read. A roster is loaded whole but few of its records are
//   ever read, and a record's line is short, so the load pays for one copy and 4 bytes
//   beside the text, nothing else: no count of the pieces, no end of each. On a million
//   records that is 13 MB less than the other form takes, which a new process pays for in
//   page faults as well as in memory.
// - Texts with their ends: any array an Add or a Reserve has touched (a line turns into
//   this form first). Each text is followed by one byte of its own, and the block holds the
//   end offset of every text. Ends take the fewest bytes that hold the block's offsets: one
//   up to 255 bytes of text, two up to 65,535, four beyond.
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
    CStringArray(CStringArray&& other) noexcept : m_head(std::exchange(other.m_head, nullptr)) {}
    CStringArray& operator=(CStringArray&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            m_head = std::exchange(other.m_head, nullptr);
        }
        return *this;
    }
    ~CStringArray() { RemoveAll(); }

    INT_PTR GetSize() const noexcept;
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
    // most (in an empty array, as a line), so it must be UTF-8 as the line reader gives it
    // (well-formed); the separator must be below U+0080, so that its byte never occurs
    // inside a character.
    void AddSplit(std::string_view text, char separator);

    // Both throw CInvalidArgException outside 0 .. size - 1.
    CString GetAt(INT_PTR index) const;
    CString operator[](INT_PTR index) const { return GetAt(index); }

    // Inline for the empty array that every record of the loader leaves behind as it moves.
    void RemoveAll() noexcept {
        if (m_head != nullptr)
            FreeStorage();
    }

    // Bytes the texts take in the block, the one behind each text included (tests check
    // the layout: the UTF-8 length of every text plus one).
    std::size_t StoredBytes() const noexcept;

  private:
    // The first word of either form.
    struct Head {
        std::uint32_t line : 1;
        // A line: its bytes, the separator behind them not counted. Texts: the room for
        // bytes.
        std::uint32_t bytes : 31;
    };
    struct Line {
        Head head;
        // Followed by the bytes, then the separator.
    };
    struct Block {
        Head head;
        std::uint32_t count;
        std::uint32_t fieldRoom;
        // Followed by the end of every text (fieldRoom of them), then the bytes.
    };

    bool IsLine() const noexcept { return m_head != nullptr && m_head->line; }
    // Each form's first member is its head, so the head's address is the block's.
    Line* AsLine() const noexcept { return reinterpret_cast<Line*>(m_head); }
    Block* AsBlock() const noexcept { return reinterpret_cast<Block*>(m_head); }
    static unsigned char* LineBytes(Line* line) noexcept {
        return reinterpret_cast<unsigned char*>(line + 1);
    }
    static std::size_t LineBlockBytes(std::uint64_t bytes) noexcept {
        return sizeof(Line) + bytes + 1;
    }

    // The fewest bytes that hold every offset of a block of this many bytes.
    static constexpr std::size_t EndBytes(std::uint64_t byteRoom) noexcept {
        return byteRoom <= 0xFF ? 1 : byteRoom <= 0xFFFF ? 2 : 4;
    }
    static std::size_t EndBytes(const Block* block) noexcept { return EndBytes(block->head.bytes); }
    static unsigned char* EndsOf(Block* block) noexcept {
        return reinterpret_cast<unsigned char*>(block + 1);
    }
    static std::uint32_t EndAt(Block* block, std::size_t i) noexcept;
    static void SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept;
    // Notes the ends of the pieces of a split that stands in the block's bytes from `from`,
    // `size` bytes and the separator behind them, as texts behind the block's last.
    static void AppendSplitEnds(Block* block, std::uint32_t from, std::uint32_t size) noexcept;
    static unsigned char* Bytes(Block* block) noexcept {
        return EndsOf(block) + block->fieldRoom * EndBytes(block);
    }
    // What a block of texts was allocated with, which freeing it needs.
    static std::size_t BlockBytes(std::uint64_t fieldRoom, std::uint64_t byteRoom) noexcept;
    static Block* NewBlock(std::uint64_t fieldRoom, std::uint64_t byteRoom);
    void FreeStorage() noexcept;
    // Bytes taken by texts with their ends, the one behind the last text included.
    static std::uint32_t BytesUsed(Block* block) noexcept {
        return block->count ? EndAt(block, block->count - 1) + 1 : 0;
    }
    INT_PTR Checked(INT_PTR index) const;
    // The room now: a line's is what it holds.
    std::uint64_t FieldRoom() const noexcept;
    std::uint64_t ByteRoom() const noexcept;
    // The array as texts with their ends, in a block with at least this room (each text's
    // byte behind it included): a line is split into its pieces, a block too small is
    // replaced. On CMemoryException the array is unchanged.
    Block* Texts(std::uint64_t fieldRoom, std::uint64_t byteRoom);

    // Texts with their ends or a line, as head.line says; null for an empty array.
    Head* m_head = nullptr;
};

template <>
struct IsRelocatable<CStringArray> : std::true_type {};
