#include "platform/core/alloc.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>  // the heap's block sizes: _msize, malloc_usable_size
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // the thread's slots: TlsAlloc, TlsGetValue
#endif

#include "platform/core/exceptions.h"
#include "platform/core/pages.h"
#include "platform/core/seams.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LUMIVO_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define LUMIVO_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define LUMIVO_POISON(at, bytes) ((void)(at), (void)(bytes))
#define LUMIVO_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace platform {
namespace {
bool ShouldFail() noexcept {
    seams::Faults* const faults = seams::InstalledFaults();
    return faults != nullptr && faults->FailAllocation();
}

// One huge page on x86-64 and on ARM64 with 4 KB pages.
constexpr std::size_t kSpanBytes = std::size_t{2} << 20;

// At the start of every span. `live` counts the blocks not yet freed, plus kOwned while a
// thread is still cutting blocks from the span: that thread adds the blocks it cut only
// when it lets go, so that cutting a block costs no atomic operation, and frees made in the
// meantime cannot bring the count to zero.
struct Span {
    std::atomic<std::uint64_t> live;
};
constexpr std::uint64_t kOwned = std::uint64_t{1} << 62;
constexpr std::size_t kHeaderBytes = sizeof(Span);
static_assert(kHeaderBytes + kMaxPackedBytes <= kSpanBytes);

std::atomic<std::size_t> g_spansInUse{0};

void Drop(Span* span, std::uint64_t count) noexcept {
    if (span->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        span->~Span();
        UnmapAlignedPages(span, kSpanBytes);
        g_spansInUse.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Enough helpers to fault pages in several times faster than the cutting fills them (about
// 2 MB a millisecond each here), leaving the other cores to the rest of the program.
constexpr unsigned kMostHelpers = 4;

unsigned DefaultHelpers() noexcept {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, kMostHelpers) : 0;
}
}  // namespace

struct PackedSpansAhead::Ready {
    Ready(std::size_t count, unsigned helpers);
    Ready(const Ready&) = delete;
    Ready& operator=(const Ready&) = delete;
    ~Ready();
    // The next span, its pages in; null once all are taken, or when the system had none.
    void* Take();
    // For the cutting thread filling a large heap block (the pool of records, grown by
    // steps): has the helpers fault in the pages of the room behind `used` bytes, a window
    // at a time, as it fills them.
    void FaultInAheadOf(void* block, std::size_t used, std::size_t room) noexcept;

  private:
    struct Range {
        char* at = nullptr;
        std::size_t bytes = 0;
    };
    void Help() noexcept;
    void MakeSpan(std::unique_lock<std::mutex>& lock) noexcept;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<void*> m_spans;
    std::vector<char> m_made;
    std::size_t m_next = 0;   // the next span a helper makes
    std::size_t m_taken = 0;  // spans the cutting thread has taken
    std::size_t m_lead = 0;   // how many spans may be made ahead of the cutting
    bool m_stopping = false;
    Range m_pending;  // pages of a heap block to fault in next
    std::vector<std::thread> m_helpers;
    // The cutting thread's own: the heap block it fills, and how far its pages are asked for.
    void* m_block = nullptr;
    std::size_t m_blockAhead = 0;
};

PackedSpansAhead::Ready::Ready(std::size_t count, unsigned helpers)
    : m_spans(count, nullptr), m_made(count, 0) {
    const std::size_t planned = std::min<std::size_t>(helpers, count);
    m_helpers.reserve(planned);
    {
        // One span in the making per helper, so they never wait on each other's pages; the
        // first ones start at once, while the reader is still at its first lines.
        const std::lock_guard lock(m_mutex);
        m_lead = planned;
    }
    for (std::size_t i = 0; i < planned; ++i) {
        try {
            m_helpers.emplace_back([this] { Help(); });
        } catch (const std::exception&) {
            break;  // fewer helpers, or none
        }
    }
    if (m_helpers.size() < planned || m_helpers.empty()) {
        const std::lock_guard lock(m_mutex);
        m_lead = m_helpers.size();
        if (m_helpers.empty())
            m_spans.clear();  // the cutting thread maps its own spans
    }
}

PackedSpansAhead::Ready::~Ready() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
    for (std::size_t i = m_taken; i < m_spans.size(); ++i)
        if (m_spans[i] != nullptr) {
            UnmapAlignedPages(m_spans[i], kSpanBytes);
            g_spansInUse.fetch_sub(1, std::memory_order_relaxed);
        }
}

void PackedSpansAhead::Ready::Help() noexcept {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stopping || m_pending.bytes != 0 ||
                   (m_next < m_spans.size() && m_next < m_taken + m_lead);
        });
        if (m_stopping)
            return;
        if (m_pending.bytes == 0) {
            MakeSpan(lock);
            continue;
        }
        const Range range = std::exchange(m_pending, Range{});
        lock.unlock();
        FaultInPagesInUse(range.at, range.bytes);
        lock.lock();
    }
}

void PackedSpansAhead::Ready::MakeSpan(std::unique_lock<std::mutex>& lock) noexcept {
    const std::size_t k = m_next++;
    lock.unlock();
    void* const span = MapAlignedPagesUnfilled(kSpanBytes);
    if (span != nullptr) {
        g_spansInUse.fetch_add(1, std::memory_order_relaxed);
        FaultInPages(span, kSpanBytes);
    }
    lock.lock();
    m_spans[k] = span;
    m_made[k] = 1;
    m_changed.notify_all();
}

// A window of 64 pages: a few hundred records ahead of the pool's filling, and never more
// than that faulted in for nothing.
constexpr std::size_t kHeapAheadBytes = std::size_t{256} << 10;

void PackedSpansAhead::Ready::FaultInAheadOf(void* block, std::size_t used,
                                             std::size_t room) noexcept {
    if (!kCanFaultInPagesInUse || m_helpers.empty())
        return;
    if (block != m_block) {  // another block, or this one moved
        m_block = block;
        m_blockAhead = used;
    }
    if (m_blockAhead >= used + kHeapAheadBytes / 2)
        return;  // still well ahead
    const std::size_t from = std::max(m_blockAhead, used);
    const std::size_t to = std::min(room, used + kHeapAheadBytes);
    if (to <= from)
        return;
    m_blockAhead = to;
    {
        const std::lock_guard lock(m_mutex);
        char* const at = static_cast<char*>(block) + from;
        // A window not yet taken grows by the next, when they meet.
        if (m_pending.bytes != 0 && m_pending.at + m_pending.bytes == at)
            m_pending.bytes += to - from;
        else
            m_pending = {at, to - from};
    }
    m_changed.notify_one();
}

void* PackedSpansAhead::Ready::Take() {
    std::unique_lock lock(m_mutex);
    if (m_taken == m_spans.size())
        return nullptr;
    const std::size_t k = m_taken++;
    // Room for one more ahead.
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_made[k] != 0; });
    return m_spans[k];
}

namespace {

thread_local PackedSpansAhead::Ready* t_ahead = nullptr;

// The span a thread is cutting blocks from.
class Cursor {
  public:
    Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { End(); }

    // The thread cuts no more from its span: the pages faulted in that it did not reach go
    // back.
    void End() noexcept {
        if (m_span != nullptr)
            ReleasePages(m_next, static_cast<std::size_t>(m_end - m_next));
        LetGo();
    }

    void* Cut(std::size_t bytes) {
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
            Renew(bytes);
        void* const block = m_next;
        m_next += bytes;
        ++m_cut;
        LUMIVO_UNPOISON(block, bytes);
        return block;
    }

    // From the next span on, this thread's spans take small pages, faulted in a window at a
    // time as the cutting reaches them (or, off, as before).
    void CutInWindows(bool on) noexcept { m_windowed = on; }

  private:
    void LetGo() noexcept {
        if (m_span == nullptr)
            return;
        // The blocks cut join the count, and the thread's hold on the span ends.
        Drop(m_span, kOwned - m_cut);
        m_span = nullptr;
        m_next = m_end = m_spanEnd = nullptr;
        m_cut = 0;
    }

    // Room for `bytes` more: the next windows of this span, or a new span.
    void Renew(std::size_t bytes) {
        if (m_end != m_spanEnd && static_cast<std::size_t>(m_spanEnd - m_next) >= bytes) {
            OpenWindows(bytes);
            return;
        }
        void* pages = !m_windowed && t_ahead != nullptr ? t_ahead->Take() : nullptr;
        if (pages == nullptr) {
            pages = m_windowed ? MapAlignedPagesUnfilled(kSpanBytes) : MapAlignedPages(kSpanBytes);
            if (pages == nullptr)
                throw CMemoryException();
            g_spansInUse.fetch_add(1, std::memory_order_relaxed);
        }
        LetGo();
        char* const at = static_cast<char*>(pages);
        m_spanEnd = at + kSpanBytes;
        m_next = at + kHeaderBytes;
        m_end = m_windowed ? at : m_spanEnd;
        if (m_windowed)
            OpenWindows(bytes);  // before the header is written, which the faulting may clear
        m_span = new (pages) Span{kOwned};
        LUMIVO_POISON(m_next, static_cast<std::size_t>(m_end - m_next));
    }

    // Faults in whole windows behind m_end, as many as `bytes` more behind m_next need.
    void OpenWindows(std::size_t bytes) noexcept {
        const auto needed = static_cast<std::size_t>(m_next + bytes - m_end);
        const std::size_t more = std::min((needed + kWindowBytes - 1) / kWindowBytes * kWindowBytes,
                                          static_cast<std::size_t>(m_spanEnd - m_end));
        FaultInPages(m_end, more);
        if (m_span != nullptr)
            LUMIVO_POISON(m_end, more);
        m_end += more;
    }

    static constexpr std::size_t kWindowBytes = std::size_t{64} << 10;

    Span* m_span = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;  // how far the thread may cut: its span's end, or its windows'
    char* m_spanEnd = nullptr;
    std::uint64_t m_cut = 0;
    bool m_windowed = false;
};

// The thread's cursor, once for every block cut. The Windows cross compiler keeps C++
// thread_local variables in emulated storage, a lookup through the threads library's keys
// at each use (a block then cost 45 ns under Wine, most of a roster load), and at a
// thread's end it frees that storage before the destructors of the objects in it run
// (seen as a crash under Wine). So there the cursor is on the heap, in the system's own
// slot (a read of the thread's block), and EndPackedCutting ends it.
#ifdef _WIN32
thread_local Cursor* t_cursorIfNoSlot = nullptr;  // only if the system had no slot to give

DWORD CursorSlot() noexcept {
    static const DWORD slot = ::TlsAlloc();
    return slot;
}

Cursor* StoredCursor() noexcept {
    const DWORD slot = CursorSlot();
    return slot != TLS_OUT_OF_INDEXES ? static_cast<Cursor*>(::TlsGetValue(slot))
                                      : t_cursorIfNoSlot;
}

void StoreCursor(Cursor* cursor) noexcept {
    const DWORD slot = CursorSlot();
    if (slot != TLS_OUT_OF_INDEXES)
        ::TlsSetValue(slot, cursor);
    else
        t_cursorIfNoSlot = cursor;
}

Cursor& ThisThreadsCursor() {
    if (Cursor* const known = StoredCursor())
        return *known;
    // The slot owns it, until EndThisThreadsCursor.
    Cursor* const made = new (std::nothrow) Cursor();
    if (made == nullptr)
        throw CMemoryException();
    StoreCursor(made);
    return *made;
}

void EndThisThreadsCursor() noexcept {
    delete StoredCursor();
    StoreCursor(nullptr);
}
#else
thread_local Cursor t_cursor;

Cursor& ThisThreadsCursor() noexcept {
    return t_cursor;
}

void EndThisThreadsCursor() noexcept {
    t_cursor.End();
}
#endif

// What the heap's block really holds, which may be more than was asked for.
std::size_t UsableBytes(void* block) noexcept {
#ifdef _WIN32
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

// A large block that grows by steps, as the pool of records grows 1024 at a time, would be
// moved at every step: the heap takes such blocks straight from the system, and the address
// behind one is seldom free. Asked for with room up to the next power of two, it moves only
// when it doubles. The room it has not written yet is address space, not memory: the
// system gives a page only when it is first written.
constexpr std::size_t kLargeBlockBytes = std::size_t{64} << 10;
std::size_t WithRoomToGrow(std::size_t bytes) noexcept {
    return bytes < kLargeBlockBytes ? bytes : std::bit_ceil(bytes);
}

// An empty block still takes a byte, so that every block has an address of its own.
std::size_t PackedSize(std::size_t bytes) noexcept {
    return bytes == 0 ? 1 : bytes;
}
}  // namespace

void* AllocateBlock(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (ShouldFail())
        throw CMemoryException();
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw CMemoryException();
    return block;
}

void* ReallocateBlock(void* block, std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (ShouldFail())
        throw CMemoryException();
    std::size_t room = block != nullptr ? UsableBytes(block) : 0;
    if (bytes > room) {
        block = std::realloc(block, WithRoomToGrow(bytes));
        if (block == nullptr)
            throw CMemoryException();
        room = UsableBytes(block);
    }
    if (t_ahead != nullptr && bytes >= kLargeBlockBytes)
        t_ahead->FaultInAheadOf(block, bytes, room);
    return block;
}

void FreeBlock(void* block) noexcept {
    std::free(block);
}

void* AllocatePackedBlock(std::size_t bytes) {
    if (bytes > kMaxPackedBytes)
        return AllocateBlock(bytes);
    if (ShouldFail())
        throw CMemoryException();
    return ThisThreadsCursor().Cut(PackedSize(bytes));
}

void FreePackedBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    if (bytes > kMaxPackedBytes) {
        FreeBlock(block);
        return;
    }
    LUMIVO_POISON(block, PackedSize(bytes));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    Drop(reinterpret_cast<Span*>(at & ~(std::uintptr_t{kSpanBytes} - 1)), 1);
}

void CutPackedInWindows(bool on) noexcept {
    try {
        ThisThreadsCursor().CutInWindows(on);
    } catch (const CMemoryException&) {
        // No cursor yet and no memory for one: the thread's first cut will say so.
    }
}

void EndPackedCutting() noexcept {
    EndThisThreadsCursor();
}

std::size_t PackedSpansInUse() noexcept {
    return g_spansInUse.load(std::memory_order_relaxed);
}

// Whole spans only, rounded down: a span made ready past the last block cut would be
// memory faulted in for nothing.
PackedSpansAhead::PackedSpansAhead(std::size_t bytes) : PackedSpansAhead(bytes, DefaultHelpers()) {}

PackedSpansAhead::PackedSpansAhead(std::size_t bytes, unsigned helpers) : m_outer(t_ahead) {
    try {
        m_ready = std::make_unique<Ready>(bytes / (kSpanBytes - kHeaderBytes), helpers);
        t_ahead = m_ready.get();
    } catch (const std::exception&) {
        // Only a head start: without it the spans come as they always did.
    }
}

PackedSpansAhead::~PackedSpansAhead() {
    t_ahead = m_outer;
}

}  // namespace platform
