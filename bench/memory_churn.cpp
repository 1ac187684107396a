// Other work on the machine that churns memory, for the loads timed beside it: maps 1 GB of
// anonymous memory, writes one byte in every 4 KB page of it, unmaps it, and again, until
// it is ended (SIGTERM). It prints the rounds done when it ends.
//   memory_churn [MB, default 1024]
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> g_stop{false};

void Stop(int) {
    g_stop = true;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1024;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: memory_churn [MB]\n");
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    const auto bytes = static_cast<std::size_t>(megabytes) << 20;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    long rounds = 0;
    while (!g_stop) {
        void* const block =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            std::perror("memory_churn: mmap");
            return 1;
        }
        auto* const bytesAt = static_cast<volatile char*>(block);
        for (std::size_t at = 0; at < bytes && !g_stop; at += page)
            bytesAt[at] = 1;
        ::munmap(block, bytes);
        ++rounds;
    }
    std::printf("rounds=%ld\n", rounds);
    return 0;
}
