#include "roster/roster.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"

namespace roster {

void CutFields(std::string_view line, Record& record) {
    // An empty line is a record without fields, not one with a single empty field.
    if (!line.empty())
        record.AddSplit(line, ',');
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(',') == std::string_view::npos;
}

namespace {
// A large file is cut into parts of about this size, which threads take in turn, so that a
// thread that starts late or runs slowly reads fewer of them instead of holding up the rest.
constexpr std::size_t kPartBytes = std::size_t{1} << 20;
constexpr std::size_t kMostParts = 1024;
// Four gave the steadiest loads here; eight gave faster best loads but slower slow ones.
constexpr unsigned kMostThreads = 4;

void ReadLines(CStdioFile& file, Pool& pool, bool header) {
    std::string_view line;
    if (header && !file.ReadLineUtf8(line))
        return;
    while (file.ReadLineUtf8(line)) {
        if (IsBlankLine(line))
            continue;
        // The line is cut into a record of its own before it joins the pool, so running out
        // of memory midway leaves no half record behind.
        Record record;
        CutFields(line, record);
        pool.Add(std::move(record));
    }
}

struct Part {
    CStdioFile* file;
    Pool pool;
    std::exception_ptr failure;  // how the reading ended, when it failed
    bool read = false;
};

// The parts of one file, read by several threads at once. The first part's records go
// straight into the pool; each later part's join it, in the file's order, as soon as the
// parts in front of it have, from whichever thread finishes the part that lets them, so
// that the joining goes on beside the reading and a part's room is soon free for the next.
class Parts {
  public:
    Parts(CStdioFile& first, std::vector<CStdioFile>& rest, Pool& pool) : m_pool(pool) {
        m_parts.reserve(rest.size() + 1);
        m_parts.push_back(Part{&first, {}, {}});
        for (CStdioFile& file : rest)
            m_parts.push_back(Part{&file, {}, {}});
        m_last = m_parts.size() - 1;
    }

    // Reads the parts not taken yet, one at a time, until none is left.
    void Read() noexcept {
        for (std::size_t k = m_next.fetch_add(1); k < m_parts.size(); k = m_next.fetch_add(1))
            if (k <= m_last.load())
                ReadPart(k);
    }

    // Once every thread is done: the pool holds the records up to the first failure or the
    // end mark, as reading the file in one go would have left it, and the failure escapes.
    void End() const {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

  private:
    void ReadPart(std::size_t k) noexcept {
        Part& part = m_parts[k];
        Pool& pool = k == 0 ? m_pool : part.pool;
        try {
            pool.SetSize(0, kGrowthStep);
            ReadLines(*part.file, pool, k == 0);
            if (part.file->MetEndMark())
                KeepUpTo(k);
        } catch (...) {
            part.failure = std::current_exception();
            KeepUpTo(k);
        }
        // Its buffers are not needed any more; the first part is the caller's file.
        if (k > 0)
            part.file->Close();
        JoinReadParts(k);
    }

    // Nothing behind part k counts: its text ended there.
    void KeepUpTo(std::size_t k) noexcept {
        std::size_t last = m_last.load();
        while (k < last && !m_last.compare_exchange_weak(last, k)) {
        }
    }

    void JoinReadParts(std::size_t k) noexcept {
        const std::lock_guard lock(m_joining);
        m_parts[k].read = true;
        while (!m_failure && m_joined <= m_last.load() && m_parts[m_joined].read) {
            Part& part = m_parts[m_joined++];
            try {
                if (&part != &m_parts[0])
                    m_pool.Append(std::move(part.pool));
            } catch (...) {
                part.failure = std::current_exception();
            }
            m_failure = part.failure;
        }
    }

    Pool& m_pool;
    std::vector<Part> m_parts;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_last;
    std::mutex m_joining;
    std::size_t m_joined = 0;  // parts whose records are in the pool
    std::exception_ptr m_failure;
};

// What each thread started for the parts does, to its end.
void ReadOnThisThread(Parts& parts) noexcept {
    platform::CutPackedInWindows(true);
    parts.Read();
    platform::EndPackedCutting();
}

// Starts the other threads and reads beside them, from a thread of its own: while others
// fault in pages, starting a thread can take milliseconds, and the first thread reads
// meanwhile.
void StartAndRead(Parts& parts, unsigned others) noexcept {
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(others);
        for (unsigned i = 0; i < others; ++i)
            helpers.emplace_back(ReadOnThisThread, std::ref(parts));
    } catch (const std::exception&) {
        // Fewer threads.
    }
    ReadOnThisThread(parts);
    for (std::thread& helper : helpers)
        helper.join();
}

void ReadInParts(CStdioFile& first, std::vector<CStdioFile>& rest, Pool& pool, unsigned threads) {
    Parts parts(first, rest, pool);
    // This thread too, for as long as the others read: it keeps its usual spans after.
    struct InWindows {
        InWindows() noexcept { platform::CutPackedInWindows(true); }
        ~InWindows() { platform::CutPackedInWindows(false); }
        InWindows(const InWindows&) = delete;
        InWindows& operator=(const InWindows&) = delete;
    } inWindows;
    std::thread starter;
    try {
        starter = std::thread(StartAndRead, std::ref(parts), threads - 2);
    } catch (const std::exception&) {
        // Only this thread, then.
    }
    parts.Read();
    if (starter.joinable())
        starter.join();
    parts.End();
}
}  // namespace

void ReadRoster(CStdioFile& file, Pool& pool) {
    const std::size_t cores = std::thread::hardware_concurrency();
    ReadRoster(file, pool, std::min(file.ExpectedTextBytes() / kPartBytes, kMostParts),
               static_cast<unsigned>(std::min<std::size_t>(cores, kMostThreads)));
}

void ReadRoster(CStdioFile& file, Pool& pool, std::size_t parts, unsigned threads) {
    pool.SetSize(0, kGrowthStep);
    std::vector<CStdioFile> rest;
    if (threads > 1)
        rest = file.SplitOffLines(parts);
    if (!rest.empty()) {
        ReadInParts(file, rest, pool, threads);
        return;
    }
    // Every line goes into a record of its own, so the records take about the text's size.
    const platform::PackedSpansAhead ahead(file.ExpectedTextBytes());
    ReadLines(file, pool, true);
}

Loaded LoadFile(const CString& path, Pool& pool) {
    try {
        TextStreamPtr stream;
        if (_wfopen_s(&stream, path, u"rt,ccs=UTF-8") != 0)
            return Loaded::NotOpened;
        CStdioFile file(std::move(stream));
        ReadRoster(file, pool);
        return Loaded::Whole;
    } catch (const CFileException&) {
        // Each of these ends the reading part-way (or the open, for want of memory).
    } catch (const CMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    pool.SetSize(0, kGrowthStep);
    return Loaded::Incomplete;
}

}  // namespace roster
