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
// The block has one of two forms, told apart by its first byte:
// - A line: what AddSplit puts in an empty array, the loader's every record. A head that
//   holds the line's length (one byte up to 127 bytes, as nearly every roster line is; four
//   beyond), then the line's bytes with every separator turned into 0xFF, a byte that
//   well-formed UTF-8 never holds, so the pieces are found without knowing the separator.
//   A roster is loaded whole but few of its records are ever read, and a record's line is
//   short, so the load pays for one copy and one byte beside the text, nothing else: no
//   count of the pieces, no end of each, no separator, no padding. What a record costs
//   beyond its text a million times over is memory, and page faults in a new process.
// - Texts with their ends: any array an Add or a Reserve has touched (a line turns into
//   this form first). Each text is followed by one byte of its own, and the block holds the
//   end offset of every text. Ends take the fewest bytes that hold the block's offsets: one
//   up to 255 bytes of text, two up to 65,535, four beyond.
//
// A line comes from the packed blocks (alloc.h), so a pool of records costs no heap
// bookkeeping and no alignment; texts with their ends, which the loader never makes, from
// the heap. The object itself is one pointer, so arrays of records move it bitwise and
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
    // (well-formed: a line keeps its separators as 0xFF, which such text never holds); the
    // separator must be below U+0080, so that its byte never occurs inside a character.
    void AddSplit(std::string_view text, char separator);

    // Both throw CInvalidArgException outside 0 .. size - 1.
    CString GetAt(INT_PTR index) const;
    CString operator[](INT_PTR index) const { return GetAt(index); }

    // Inline for the empty array that every record of the loader leaves behind as it moves.
    void RemoveAll() noexcept {
        if (m_block != nullptr)
            FreeStorage();
    }

    // Bytes the texts take in the block, the one behind each text included (tests check
    // the layout: the UTF-8 length of every text plus one).
    std::size_t StoredBytes() const noexcept;

  private:
    // A line's place: its bytes (the separators turned into kPieceEnd) and how many.
    struct Line {
        unsigned char* bytes;
        std::uint32_t size;
    };
    struct Block {
        // kTextsForm: no line's head starts so.
        unsigned char form;
        std::uint32_t byteRoom;
        std::uint32_t count;
        std::uint32_t fieldRoom;
        // Followed by the end of every text (fieldRoom of them), then the bytes.
    };

    bool IsLine() const noexcept;
    Line AsLine() const noexcept;
    Block* AsBlock() const noexcept { return reinterpret_cast<Block*>(m_block); }

    // The fewest bytes that hold every offset of a block of this many bytes.
    static constexpr std::size_t EndBytes(std::uint64_t byteRoom) noexcept {
        return byteRoom <= 0xFF ? 1 : byteRoom <= 0xFFFF ? 2 : 4;
    }
    static std::size_t EndBytes(const Block* block) noexcept { return EndBytes(block->byteRoom); }
    static unsigned char* EndsOf(Block* block) noexcept {
        return reinterpret_cast<unsigned char*>(block + 1);
    }
    static std::uint32_t EndAt(Block* block, std::size_t i) noexcept;
    static void SetEnd(Block* block, std::size_t i, std::uint32_t end) noexcept;
    // Notes the ends of the pieces of a split that stands in the block's bytes from `from`,
    // `size` bytes and the byte behind them, as texts behind the block's last.
    static void AppendSplitEnds(Block* block, std::uint32_t from, std::uint32_t size,
                                unsigned char separator) noexcept;
    static unsigned char* Bytes(Block* block) noexcept {
        return EndsOf(block) + block->fieldRoom * EndBytes(block);
    }
    // What a block of texts was allocated with.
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

    // A line (its head first) or texts with their ends; null for an empty array.
    unsigned char* m_block = nullptr;
};

template <>
struct IsRelocatable<CStringArray> : std::true_type {};
