// The program's hot paths under load: the roster read against a plain memchr pass over the
// same file, the pool's memory, the fair draw, removing a winner, and the 100 ms timer in a
// real event loop. Run with bench/run.sh, which turns the JSON output into one table.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/roster_gen.h"
#include "draw/draw.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "platform/core/stdiofile.h"
#include "platform/ui/app.h"
#include "roster/roster.h"

namespace {

using bench::Encoding;
using bench::RosterFiles;

constexpr std::int64_t kRosterSizes[] = {10'000, 100'000, 1'000'000, 2'000'000};
constexpr int kRepetitions = 5;

// The same calls the main window makes: open in text mode, read, cut, close.
bool LoadThroughProgram(const CString& path, roster::Pool& pool) {
    TextStreamPtr stream;
    if (_wfopen_s(&stream, path, u"rt,ccs=UTF-8") != 0)
        return false;
    CStdioFile file(std::move(stream));
    roster::ReadRoster(file, pool);
    file.Close();
    return true;
}

CString PathText(const std::filesystem::path& path) {
    return CString::FromUtf8(path.string());
}

void Load(benchmark::State& state, std::int64_t records, Encoding encoding) {
    const std::filesystem::path& path = RosterFiles::Get().Path(records, encoding);
    const CString pathText = PathText(path);
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    roster::Pool pool;
    INT_PTR loaded = 0;
    for (auto _ : state) {
        if (!LoadThroughProgram(pathText, pool)) {
            state.SkipWithError("the roster did not open");
            break;
        }
        loaded = pool.GetSize();
        // Freeing the pool is not part of a load. malloc_trim finishes the freeing now
        // (merging the freed blocks, which malloc would otherwise do inside the next load)
        // and hands the memory back, so that every load starts on a heap like a new
        // process's, as the program's one load does.
        state.PauseTiming();
        pool.SetSize(0);
        malloc_trim(0);
        state.ResumeTiming();
    }
    if (loaded != records)
        state.SkipWithError("the pool does not hold every record");
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(loaded) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

// The floor for any reader of the file: large reads and a memchr count of its LF bytes.
void Baseline(benchmark::State& state, std::int64_t records, Encoding encoding) {
    const std::filesystem::path& path = RosterFiles::Get().Path(records, encoding);
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::vector<char> buffer(std::size_t{1} << 20);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("the roster did not open");
            break;
        }
        std::int64_t lineFeeds = 0;
        for (;;) {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
            if (got == 0)
                break;
            const char* at = buffer.data();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(
                        std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
                ++lineFeeds;
                ++at;
            }
        }
        std::fclose(file);
        benchmark::DoNotOptimize(lineFeeds);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

// A line "Name:   123 kB" of /proc/self/status, in bytes; 0 when it cannot be read.
std::size_t StatusBytes(const char* name) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    std::size_t kb = 0;
    const std::size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':')
            kb = std::strtoull(line + nameLength + 1, nullptr, 10);
    std::fclose(status);
    return kb * 1024;
}

// Starts a new peak of resident memory (VmHWM) at the current size; false when the kernel
// does not allow it.
bool ResetPeakResident() {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && ok;
}

// The highest resident memory during the load over the resident memory before it: the
// pool, the reader's buffers and whatever the allocators keep, page by page as the system
// counts them. Run in a process whose heap was trimmed first, so freed memory that the
// heap kept does not hide the load's.
void PoolMemory(benchmark::State& state, std::int64_t records, Encoding encoding) {
    const std::filesystem::path& path = RosterFiles::Get().Path(records, encoding);
    const CString pathText = PathText(path);
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        auto pool = std::make_unique<roster::Pool>();
        malloc_trim(0);
        const std::size_t before = StatusBytes("VmRSS");
        if (!ResetPeakResident()) {
            state.SkipWithError("the peak of resident memory cannot be reset");
            break;
        }
        if (!LoadThroughProgram(pathText, *pool)) {
            state.SkipWithError("the roster did not open");
            break;
        }
        peak = static_cast<double>(StatusBytes("VmHWM")) - static_cast<double>(before);
        kept = static_cast<double>(StatusBytes("VmRSS")) - static_cast<double>(before);
        if (pool->GetSize() != records)
            state.SkipWithError("the pool does not hold every record");
    }
    state.counters["peak_bytes"] = peak;
    state.counters["kept_bytes"] = kept;
    state.counters["bytes_per_record"] = kept / static_cast<double>(records);
    state.counters["x_file_size"] = peak / fileBytes;
    state.counters["file_bytes"] = fileBytes;
}

void FairIndex(benchmark::State& state) {
    const INT_PTR size = static_cast<INT_PTR>(state.range(0));
    crt::srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw::FairIndex(size));
}

roster::Record SpareRecord() {
    roster::Record record;
    roster::CutFields("999999,Spare Participant,,555-0100,,Chess Club", record);
    return record;
}

// The worst place a winner can leave from: every record behind it moves up one place.
void RemoveFirst(benchmark::State& state) {
    const std::int64_t records = state.range(0);
    roster::Pool pool;
    if (!LoadThroughProgram(PathText(RosterFiles::Get().Path(records, Encoding::kUtf8)), pool)) {
        state.SkipWithError("the roster did not open");
        return;
    }
    for (auto _ : state) {
        pool.RemoveAt(0);
        // One record back at the end keeps the pool at its size for the next removal.
        state.PauseTiming();
        pool.Add(SpareRecord());
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(pool.GetSize());
}

double Percentile(const std::vector<double>& sorted, double p) {
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// The draw's 100 ms tick on the platform clock, as the main window's timer runs it.
void TimerPeriod(benchmark::State& state) {
    constexpr std::size_t kTicks = 100;
    static int argc = 1;
    static char name[] = "lumivo_bench";
    static char* argv[] = {name, nullptr};
    // No display is needed for a timer; an existing choice of platform is kept.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    platform::InstallToolkitClock();
    std::vector<double> periods;
    for (auto _ : state) {
        using Steady = std::chrono::steady_clock;
        std::vector<Steady::time_point> ticks;
        ticks.reserve(kTicks + 1);
        QEventLoop loop;
        platform::Clock& clock = platform::CurrentClock();
        int handle = 0;
        ticks.push_back(Steady::now());
        handle = clock.StartTimer(100, [&] {
            ticks.push_back(Steady::now());
            if (ticks.size() == kTicks + 1) {
                clock.StopTimer(handle);
                loop.quit();
            }
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (std::size_t i = 1; i < ticks.size(); ++i)
            periods.push_back(
                std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    }
    std::sort(periods.begin(), periods.end());
    if (periods.empty())
        return;
    state.counters["ticks"] = static_cast<double>(periods.size());
    state.counters["median_ms"] = Percentile(periods, 0.5);
    state.counters["p99_ms"] = Percentile(periods, 0.99);
    state.counters["min_ms"] = periods.front();
    state.counters["max_ms"] = periods.back();
}

void Register() {
    for (std::int64_t records : kRosterSizes) {
        for (Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16Le}) {
            const std::string suffix =
                std::string(bench::EncodingName(encoding)) + "/" + std::to_string(records);
            // Repeated, and the median kept: on a shared machine single loads vary a lot.
            benchmark::RegisterBenchmark(("load/" + suffix).c_str(), Load, records, encoding)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("baseline/" + suffix).c_str(), Baseline, records,
                                         encoding)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }
    // The table's memory rows are of the 1M-record rosters.
    for (Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16Le})
        benchmark::RegisterBenchmark(
            ("memory/" + std::string(bench::EncodingName(encoding)) + "/1000000").c_str(),
            PoolMemory, std::int64_t{1'000'000}, encoding)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fair_index", FairIndex)->Arg(1'000)->Arg(1'000'000);
    benchmark::RegisterBenchmark("remove_at_0", RemoveFirst)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("timer_100ms", TimerPeriod)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Registered before BENCHMARK_MAIN's main reads the command line.
const bool kRegistered = (Register(), true);

}  // namespace

BENCHMARK_MAIN();
