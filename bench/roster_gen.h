#pragma once
// Synthetic rosters shaped like examples/roster.csv, for the load benchmarks.
//
// The text depends on the record count only: a fixed seed and a generator of our own, so
// every run and every machine loads the same bytes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace bench {

enum class Encoding { kUtf8, kUtf16Le };

const char* EncodingName(Encoding encoding);

// A header line, then `records` lines of six fields; odd lines end CR LF, even ones LF.
std::string MakeRosterUtf8(std::int64_t records);

// FF FE, then the text as UTF-16LE. The roster text is all in the Basic Multilingual Plane.
std::string ToUtf16LeWithBom(std::string_view utf8);

// The roster files of one run, each written on first use into a private temporary folder
// that goes away with the object, or into the folder LUMIVO_BENCH_KEEP_ROSTERS names,
// which stays.
class RosterFiles {
  public:
    RosterFiles();
    ~RosterFiles();
    RosterFiles(const RosterFiles&) = delete;
    RosterFiles& operator=(const RosterFiles&) = delete;

    static RosterFiles& Get();
    const std::filesystem::path& Path(std::int64_t records, Encoding encoding);

  private:
    std::filesystem::path m_dir;
    bool m_keep = false;  // the folder was named by LUMIVO_BENCH_KEEP_ROSTERS
    std::map<std::pair<std::int64_t, Encoding>, std::filesystem::path> m_files;
};

}  // namespace bench
