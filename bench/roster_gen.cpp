/*
 * Makes the roster files that the benchmarks read and hands out their paths. A request for a
 * record count builds one UTF-8 text from a fixed seed, derives the UTF-16 form from it and writes
 * both files into a folder of the process or one named by the environment. The single RosterFiles
 * object remembers what it has written, so later requests in the process reuse the files, and at
 * exit it removes the folder unless it is to be kept.
 */
#include "bench/roster_gen.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// SplitMix64: small, fast and good enough to vary names; crt::rand is the code under test.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bias of the modulo is far below anything a benchmark could notice.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // Below takes the remainder by the list's size, so the list must not be empty.
    template <class List>
    const char* Pick(const List& list) {
        return list[Below(list.size())];
    }

  private:
    std::uint64_t m_state;
};

// A fixed seed gives the same text for the same count in every run, so timings compare like with
// like. A smaller roster is also the beginning of a larger one.
constexpr std::uint64_t kSeed = 20240601;

constexpr std::array kGivenNames = {
    "Emma",     "Rafael", "Priya",  "Tomasz", "Aiko",   "Oliver", "Fatima", "Jonas",
    "Chiamaka", "Mateo",  "Hannah", "Minjun", "Sofia",  "Arjun",  "Lucas",  "Ingrid",
    "Kwame",    "Claire", "Yusuf",  "Nora",   "Daniel", "Elena",  "Haruto", "Amelia",
    "Diego",    "Leila",  "Marcus", "Ananya", "Felix",  "Grace",  "Samuel", "Isabel",
    "Wei",      "Xiumei", "Chenxi", "Zhenyu", "Min",    "Jiahui", "Bin",    "Lan"};
constexpr std::array kFamilyNames = {
    "Lindqvist", "Moreno",  "Raman",    "Nowicki",    "Tanaka",  "Brennan", "Haddad",   "Becker",
    "Okafor",    "Alvarez", "Kowalski", "Park",       "Rossi",   "Mehta",   "Ferreira", "Solberg",
    "Asante",    "Dubois",  "Demir",    "Fitzgerald", "Okonkwo", "Petrova", "Sato",     "Hart",
    "Navarro",   "Nasser",  "Lindgren", "Iyer",       "Wagner",  "Mwangi",  "Cohen",    "Carvalho",
    "Chen",      "Li",      "Zhang",    "Liu",        "Zhou",    "Sun",     "Song",     "Xie"};
constexpr std::array kChineseFamily = {"陈", "李", "王", "张", "刘", "黄", "周", "吴", "徐", "孙",
                                       "马", "朱", "胡", "郭", "林", "何", "高", "罗", "郑", "梁"};
constexpr std::array kChineseGiven = {"伟", "秀梅", "雅琴", "晨曦", "振宇", "静", "文博",
                                      "敏", "婷",   "明轩", "佳慧", "国栋", "强", "晓燕",
                                      "军", "慧",   "建国", "志远", "欣",   "涛", "梅"};
constexpr std::array kClubs = {
    "Chess Club",  "羽毛球俱乐部",      "Rowing Club", "书法社", "Photography Society",
    "Hiking Club", "Table Tennis Club", "围棋社",      "Choir",  "摄影协会"};

// Writes the low byte first: 0x9648 becomes 48 96. The unit must fit in 16 bits, since higher bits
// are dropped.
void AppendUtf16Le(std::string& out, std::uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

const char* EncodingName(Encoding encoding) {
    return encoding == Encoding::kUtf8 ? "utf-8" : "utf-16le";
}

// Each record has six fields to match the header, with empty ones kept as bare commas, for example
// "1,Emma Lindqvist,,555-0107,,Chess Club". The order of the random calls is part of the result:
// adding or moving one changes the records that follow.
std::string MakeRosterUtf8(std::int64_t records) {
    SplitMix64 random(kSeed);
    std::string text;
    text.reserve(static_cast<std::size_t>(records) * 52 + 64);
    text += "No,Name,Chn Name,Tel,Flag,Club\n";
    for (std::int64_t i = 1; i <= records; ++i) {
        text += std::to_string(i);
        text += ',';
        text += random.Pick(kGivenNames);
        text += ' ';
        text += random.Pick(kFamilyNames);
        text += ',';
        if (random.Below(4) == 0) {
            text += random.Pick(kChineseFamily);
            text += random.Pick(kChineseGiven);
        }
        text += ",555-01";
        // Two digits are written separately to keep the leading zero: 7 gives 555-0107.
        const std::size_t phone = random.Below(100);
        text += static_cast<char>('0' + phone / 10);
        text += static_cast<char>('0' + phone % 10);
        text += ',';
        if (random.Below(20) == 0)
            text += "VIP";
        text += ',';
        text += random.Pick(kClubs);
        // Odd records end in CRLF and even ones in LF, so a reader meets both line ends in one
        // file. Each line has exactly one LF, which makes the LF count the records plus one for
        // the header.
        text += (i % 2 == 1) ? "\r\n" : "\n";
    }
    return text;
}

// Decodes sequences of one to three bytes, which covers the generator's names and clubs; the input
// must be whole, valid UTF-8 without four-byte sequences, as surrogate pairs are not produced. For
// example E9 99 88 gives 0x9000 | 0x640 | 0x08 = 0x9648.
std::string ToUtf16LeWithBom(std::string_view utf8) {
    std::string out("\xFF\xFE", 2);
    // An upper bound: a sequence of one, two or three bytes becomes two bytes, so ASCII doubles
    // and nothing grows more.
    out.reserve(2 + utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        auto cont = [&](std::size_t k) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        };
        if (lead < 0x80) {
            AppendUtf16Le(out, lead);
            i += 1;
        } else if (lead < 0xE0) {
            AppendUtf16Le(out, ((lead & 0x1Fu) << 6) | cont(1));
            i += 2;
        } else {
            AppendUtf16Le(out, ((lead & 0x0Fu) << 12) | (cont(1) << 6) | cont(2));
            i += 3;
        }
    }
    return out;
}

RosterFiles::RosterFiles() {
    // bench/run.sh names a folder to keep, so that wc -l can read the same files afterwards.
    if (const char* keep = std::getenv("LUMIVO_BENCH_KEEP_ROSTERS"); keep != nullptr && *keep) {
        m_dir = keep;
        m_keep = true;
    } else {
        // Named after the process, so runs side by side keep apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("lumivo-bench-" + std::to_string(static_cast<long>(::getpid())));
    }
    std::filesystem::create_directories(m_dir);
}

RosterFiles::~RosterFiles() {
    if (m_keep)
        return;
    // The error_code overload reports failure without throwing, which a destructor must not do; a
    // folder that cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

RosterFiles& RosterFiles::Get() {
    static RosterFiles files;
    return files;
}

// Only m_files is consulted, not the disk, so files left in a kept folder by an earlier run are
// written anew.
const std::filesystem::path& RosterFiles::Path(std::int64_t records, Encoding encoding) {
    const auto key = std::make_pair(records, encoding);
    if (auto it = m_files.find(key); it != m_files.end())
        return it->second;
    // Both encodings come from one text, so they hold the same records.
    const std::string utf8 = MakeRosterUtf8(records);
    for (Encoding e : {Encoding::kUtf8, Encoding::kUtf16Le}) {
        const auto path =
            m_dir / ("roster-" + std::to_string(records) + "-" + EncodingName(e) + ".csv");
        const std::string bytes = e == Encoding::kUtf8 ? utf8 : ToUtf16LeWithBom(utf8);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // This one test catches a failed open as well as a failed write, and the path is recorded
        // only after it.
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        m_files[std::make_pair(records, e)] = path;
    }
    return m_files.at(key);
}

}  // namespace bench
