// Raw bytes through the in-memory open, the line reader and the roster loader, checked
// against a second, deliberately plain reading of the same bytes written here.
//
// The reference shares no code with platform/core: it decodes one byte (or one UTF-16
// unit) at a time straight from the table of well-formed UTF-8, cuts lines and fields on
// whole decoded text, and only meets the real reader at the comparison. Any difference
// traps, so libFuzzer keeps the input as a crash.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/stdiofile.h"
#include "roster/roster.h"

namespace {

constexpr char16_t kFffd = 0xFFFD;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// The reference writes into buffers kept from run to run, so that checking costs no
// allocations once they have grown; the decoded text never has more units than the input
// has bytes, plus one for a lone final byte.
struct Span {
    std::size_t begin;
    std::size_t length;
};

struct Reference {
    bool opens = false;
    std::vector<char16_t> text;
    std::size_t units = 0;
    std::vector<Span> lines;
    std::vector<Span> fields;
    std::vector<std::size_t> firstField;  // per record, then one past the last field

    void Put(char16_t unit) { text[units++] = unit; }
    void PutCodePoint(std::uint32_t cp) {
        if (cp < 0x10000) {
            Put(static_cast<char16_t>(cp));
            return;
        }
        const std::uint32_t v = cp - 0x10000;
        Put(static_cast<char16_t>(0xD800 + (v >> 10)));
        Put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
    std::u16string_view View(Span s) const { return {text.data() + s.begin, s.length}; }

    void DecodeUtf8(const std::uint8_t* bytes, std::size_t count);
    void DecodeUtf16Le(const std::uint8_t* bytes, std::size_t count);
    void Read(const std::uint8_t* data, std::size_t size);
};

// The well-formed UTF-8 byte sequences, one row per range of lead bytes: the sequence's
// length and the range its second byte must fall in (every later byte is 80..BF).
struct Utf8Row {
    std::uint8_t leadFirst, leadLast;
    int length;
    std::uint8_t secondFirst, secondLast;
};
// clang-format off
constexpr Utf8Row kUtf8Rows[] = {
    {0x00, 0x7F, 1, 0x00, 0x00},  // U+0000..U+007F
    {0xC2, 0xDF, 2, 0x80, 0xBF},  // U+0080..U+07FF
    {0xE0, 0xE0, 3, 0xA0, 0xBF},  // U+0800..U+0FFF
    {0xE1, 0xEC, 3, 0x80, 0xBF},  // U+1000..U+CFFF
    {0xED, 0xED, 3, 0x80, 0x9F},  // U+D000..U+D7FF
    {0xEE, 0xEF, 3, 0x80, 0xBF},  // U+E000..U+FFFF
    {0xF0, 0xF0, 4, 0x90, 0xBF},  // U+10000..U+3FFFF
    {0xF1, 0xF3, 4, 0x80, 0xBF},  // U+40000..U+FFFFF
    {0xF4, 0xF4, 4, 0x80, 0x8F},  // U+100000..U+10FFFF
};
// clang-format on

// The row of every lead byte, looked up once rather than searched for at every byte.
struct RowOfLead {
    const Utf8Row* row[256] = {};
    RowOfLead() {
        for (const Utf8Row& r : kUtf8Rows) {
            for (int b = r.leadFirst; b <= r.leadLast; ++b)
                row[b] = &r;
        }
    }
};
const RowOfLead kRowOfLead;

// Each maximal subpart of an ill-formed sequence (the longest start of a well-formed one,
// or else one byte) is one U+FFFD.
void Reference::DecodeUtf8(const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t lead = bytes[i];
        const Utf8Row* row = kRowOfLead.row[lead];
        if (row == nullptr) {
            Put(kFffd);
            ++i;
            continue;
        }
        int good = 1;  // bytes of the sequence that fit so far, the lead included
        while (good < row->length && i + static_cast<std::size_t>(good) < count) {
            const std::uint8_t b = bytes[i + static_cast<std::size_t>(good)];
            const std::uint8_t first = good == 1 ? row->secondFirst : 0x80;
            const std::uint8_t last = good == 1 ? row->secondLast : 0xBF;
            if (b < first || b > last)
                break;
            ++good;
        }
        if (good < row->length) {
            Put(kFffd);
            i += static_cast<std::size_t>(good);
            continue;
        }
        static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        std::uint32_t cp = lead & kLeadBits[row->length];
        for (int k = 1; k < row->length; ++k)
            cp = (cp << 6) | (bytes[i + static_cast<std::size_t>(k)] & 0x3Fu);
        PutCodePoint(cp);
        i += static_cast<std::size_t>(row->length);
    }
}

// A surrogate without its partner is one U+FFFD; so is a lone byte at the very end.
void Reference::DecodeUtf16Le(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t n = count / 2;
    const auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(bytes[2 * k] + 256 * bytes[2 * k + 1]);
    };
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t u = unit(k);
        if (isHigh(u) && k + 1 < n && isLow(unit(k + 1))) {
            Put(u);
            Put(unit(k + 1));
            ++k;
        } else if (isHigh(u) || isLow(u)) {
            Put(kFffd);
        } else {
            Put(u);
        }
    }
    if (count % 2 == 1)
        Put(kFffd);
}

void Reference::Read(const std::uint8_t* data, std::size_t size) {
    units = 0;
    lines.clear();
    fields.clear();
    firstField.clear();
    opens = !(size >= 2 && data[0] == 0xFE && data[1] == 0xFF);
    if (!opens)
        return;
    if (text.size() < size + 1)
        text.resize(size + 1);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        DecodeUtf8(data + 3, size - 3);
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        DecodeUtf16Le(data + 2, size - 2);
    else
        DecodeUtf8(data, size);

    // Lines: LF ends one (a CR right before it goes too); 0x1A ends everything, keeping the
    // text before it on its line unless there is none; what follows the last LF is a line
    // if it is not empty.
    std::size_t start = 0;
    std::size_t i = 0;
    for (; i < units; ++i) {
        if (text[i] == u'\n') {
            std::size_t end = i;
            if (end > start && text[end - 1] == u'\r')
                --end;
            lines.push_back({start, end - start});
            start = i + 1;
        } else if (text[i] == 0x1A) {
            break;
        }
    }
    if (i > start)
        lines.push_back({start, i - start});
    // A line's text stops at its first U+0000.
    for (Span& line : lines) {
        for (std::size_t k = 0; k < line.length; ++k) {
            if (text[line.begin + k] == u'\0') {
                line.length = k;
                break;
            }
        }
    }

    // Records: every line after the header that holds a unit other than a comma, cut at
    // every comma; an empty line or one of only commas is nobody.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const Span line = lines[n];
        bool blank = true;
        for (std::size_t k = line.begin; k < line.begin + line.length; ++k)
            blank = blank && text[k] == u',';
        if (blank)
            continue;
        firstField.push_back(fields.size());
        std::size_t fieldStart = line.begin;
        for (std::size_t k = line.begin; k < line.begin + line.length; ++k) {
            if (text[k] == u',') {
                fields.push_back({fieldStart, k - fieldStart});
                fieldStart = k + 1;
            }
        }
        fields.push_back({fieldStart, line.begin + line.length - fieldStart});
    }
    firstField.push_back(fields.size());
}

TextStreamPtr Open(const std::uint8_t* data, std::size_t size, bool opens,
                   std::size_t chunkBytes = kTextChunkBytes) {
    TextStreamPtr stream;
    const int result = OpenTextStreamFromBytes(
        &stream, std::string(reinterpret_cast<const char*>(data), size), chunkBytes);
    Check(opens ? result == 0 && stream != nullptr : result == EINVAL && stream == nullptr);
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Reference ref;
    ref.Read(data, size);

    // The lines one by one, the header among them; after the end, the reader stays ended.
    // Read a few bytes at a time, so that chunk edges fall inside sequences, line ends and
    // the first bytes; the roster below is read in one chunk.
    TextStreamPtr stream = Open(data, size, ref.opens, 1 + size % 7);
    if (!ref.opens)
        return 0;
    {
        CStdioFile file(std::move(stream));
        CString line;
        for (const Span& expected : ref.lines) {
            Check(file.ReadString(line) == TRUE);
            Check(line == ref.View(expected));
        }
        Check(file.ReadString(line) == FALSE);
        Check(file.ReadString(line) == FALSE);
    }

    // The roster: record by record, field by field. Half the inputs are read in parts by two
    // threads, with edges wherever the size puts them.
    CStdioFile file(Open(data, size, true));
    roster::Pool pool;
    if (size % 4 < 2)
        roster::ReadRoster(file, pool, 1, 1);
    else
        roster::ReadRoster(file, pool, 2 + size % 5, 2);
    const std::size_t records = ref.firstField.size() - 1;
    Check(pool.GetSize() == static_cast<INT_PTR>(records));
    for (std::size_t r = 0; r < records; ++r) {
        const roster::Record& record = pool[static_cast<INT_PTR>(r)];
        const std::size_t first = ref.firstField[r];
        const std::size_t count = ref.firstField[r + 1] - first;
        Check(record.GetSize() == static_cast<INT_PTR>(count));
        for (std::size_t f = 0; f < count; ++f)
            Check(record[static_cast<INT_PTR>(f)] == ref.View(ref.fields[first + f]));
    }
    return 0;
}
