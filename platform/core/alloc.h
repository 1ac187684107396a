#pragma once
// Every block that the layer's strings and arrays hold comes from here, so that running
// out of memory is always the layer's memory error and tests can make allocation fail
// (seams.h).
#include <cstddef>
#include <memory>

namespace platform {

// Throws CMemoryException when no memory can be had; never returns null for size > 0.
void* AllocateBlock(std::size_t bytes);
// Grows or shrinks a block, keeping its bytes; on failure throws and leaves the block as it was.
// A size the block already holds returns it as it is, and a large block is given room to
// grow (alloc.cpp), so that growing it by steps seldom moves it.
void* ReallocateBlock(void* block, std::size_t bytes);
void FreeBlock(void* block) noexcept;

// Packed blocks: for the many small blocks of a roster's records, which are made one after
// the other, never grow, and go one at a time or all together. They are cut in turn from
// large spans of the system's pages (huge pages where the system grants them), with no
// bookkeeping per block and no page fault per 4 KB; a span goes back to the system when
// its last block is freed. Freeing needs the size the block was asked for. Not aligned:
// each block starts at the byte behind the one cut before it, so a record pays for no
// padding; blocks above kMaxPackedBytes come from the heap as AllocateBlock's do. Any
// thread may allocate and free; each allocates from spans of its own.
inline constexpr std::size_t kMaxPackedBytes = 64 * 1024;
void* AllocatePackedBlock(std::size_t bytes);
void FreePackedBlock(void* block, std::size_t bytes) noexcept;
// For a thread that is one of several cutting packed blocks at once: while on, from its
// next span on, its spans take small pages, faulted in 64 KB at a time as its cutting reaches
// them, rather than each a huge page (or pages made ready ahead) faulted in at once, so that
// it holds little memory that it has not used yet.
void CutPackedInWindows(bool on) noexcept;
// For a thread that cut packed blocks and is about to end: ends its cutting, so that the
// span it cut from goes back with its last block, and gives back now the span's pages it
// did not reach. On POSIX systems a thread's end does the same; on Windows nothing does.
void EndPackedCutting() noexcept;
// Spans taken from the system and not yet returned (tests check that none is kept).
std::size_t PackedSpansInUse() noexcept;

// For a thread about to cut about `bytes` of packed blocks in a row, as a loader that knows
// the size of what it reads is: while this lives, the spans that thread's cuts need are made
// ready by helper threads, mapped with every page faulted in, a few spans ahead of the
// cutting and never more than `bytes` in all. A new process's first write to each page of
// fresh memory is the dearest part of filling it (on a virtual machine whose host takes free
// memory back, a few microseconds a page, and no page size escapes it); several threads
// fault pages in together several times faster, while the cutting goes on. Spans made ready
// and not taken go back to the system at the end; past `bytes`, spans come as before.
class PackedSpansAhead {
  public:
    // With one helper fewer than the cores, four at most; none on a single core.
    explicit PackedSpansAhead(std::size_t bytes);
    // With at most this many helpers (none: the spans come as without this).
    PackedSpansAhead(std::size_t bytes, unsigned helpers);
    PackedSpansAhead(const PackedSpansAhead&) = delete;
    PackedSpansAhead& operator=(const PackedSpansAhead&) = delete;
    ~PackedSpansAhead();

    struct Ready;

  private:
    std::unique_ptr<Ready> m_ready;
    Ready* m_outer;
};

}  // namespace platform
