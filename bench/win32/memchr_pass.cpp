// The floor for any reader of a file in a Windows program: large reads and a memchr count
// of its LF bytes, as lumivo_bench's baseline does it. Prints the line feeds and the times
// before and after the pass.
//   memchr_pass.exe <file>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/win32/first_paint.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: memchr_pass <file>\n");
        return 2;
    }
    const long long startAt = bench::CounterNowNs();
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "memchr_pass: %s does not open\n", argv[1]);
        return 2;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    long long lineFeeds = 0;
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
    const long long endAt = bench::CounterNowNs();
    std::printf("line_feeds=%lld\nstart_ns=%lld\nend_ns=%lld\n", lineFeeds, startAt, endAt);
    return 0;
}
