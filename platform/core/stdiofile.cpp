#include "platform/core/stdiofile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/core/alloc.h"
#include "platform/core/byte_scan.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_bytes.h"
#include "platform/core/seams.h"
#include "platform/core/unicode.h"

namespace {
bool ReadShouldFail() noexcept {
    platform::seams::Faults* faults = platform::seams::InstalledFaults();
    return faults != nullptr && faults->FailRead();
}

class MemorySource : public platform::ByteSource {
  public:
    explicit MemorySource(std::string bytes)
        : m_bytes(std::make_shared<const std::string>(std::move(bytes))) {}
    MemorySource(std::shared_ptr<const std::string> bytes, std::size_t offset)
        : m_bytes(std::move(bytes)), m_begin(std::min(offset, m_bytes->size())), m_pos(m_begin) {}
    std::size_t ExpectedBytes() const noexcept override { return m_bytes->size() - m_begin; }
    long long Read(char* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, m_bytes->size() - m_pos);
        std::memcpy(buffer, m_bytes->data() + m_pos, n);
        m_pos += n;
        return static_cast<long long>(n);
    }
    std::unique_ptr<platform::ByteSource> From(std::size_t offset) const override {
        return std::make_unique<MemorySource>(m_bytes, m_begin + offset);
    }

  private:
    std::shared_ptr<const std::string> m_bytes;
    std::size_t m_begin = 0;
    std::size_t m_pos = 0;
};
}  // namespace

namespace platform {
std::unique_ptr<ByteSource> MemoryBytes(std::string bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}
}  // namespace platform

namespace {
enum class LineEnd { LineFeed, EndMark, NeedMore };

// How far a line has been looked at: the next byte to look at, always a character's start,
// and what the bytes in front of it hold.
struct LineScan {
    std::size_t at;
    bool nul = false;        // a U+0000, where the line's text ends
    bool illFormed = false;  // bytes that are not well-formed UTF-8, in front of any U+0000
};

// How the text that a line is looked for in stands.
struct Text {
    const char* bytes;
    std::size_t size;
    bool wellFormed;  // known to be well-formed UTF-8: no need to check it
    bool complete;    // nothing follows: a sequence cut off by the end is ill-formed, where
                      // otherwise it waits for the rest
    // The text is checked ahead, all that is read at once, since lines are short and reads
    // are not: up to here, from the line's start on, it is well-formed and holds no NUL and
    // no 0x1A.
    std::size_t& plainEnd;
};

// From scan.at, where the line is plain so far: the first LF if the text is plain up to it,
// else the first byte that is not plain (NUL, 0x1A, or a sequence that is not well-formed or
// is cut off by the end of the text read), or the end of the text.
const char* PlainUpTo(Text text, std::size_t at) noexcept {
    const char* const p = text.bytes + at;
    const char* const end = text.bytes + text.size;
    const char* const lineFeed = platform::bytes::FindByte(p, end, '\n');
    if (text.plainEnd < static_cast<std::size_t>(lineFeed - text.bytes)) {
        const char* const from = text.bytes + std::max(text.plainEnd, at);
        text.plainEnd = static_cast<std::size_t>(
            (text.wellFormed ? platform::bytes::FindEither(from, end, '\0', '\x1A')
                             : platform::FindIllFormedOr(from, end, '\0', '\x1A')) -
            text.bytes);
    }
    return std::min(lineFeed, text.bytes + text.plainEnd);
}

// FindLineEnd from the first byte at scan.at that is not plain text: the end of the text
// read, a NUL, the end mark, or a sequence that is not well-formed or is cut off.
LineEnd FindLineEndPastPlain(Text text, LineScan& scan) noexcept {
    const char* p = text.bytes + scan.at;
    const char* const end = text.bytes + text.size;
    if (p == end)
        return LineEnd::NeedMore;
    if (!scan.nul && !scan.illFormed && static_cast<unsigned char>(*p) >= 0x80) {
        if (!text.complete && platform::SequenceLength(p, static_cast<std::size_t>(end - p)) < 0)
            return LineEnd::NeedMore;
        scan.illFormed = true;
    }
    // Past a U+0000 or ill-formed bytes the line is decoded anyway: only its end is looked for.
    for (;; ++p) {
        p = platform::bytes::FindAtMost(p, end, 0x1A);
        scan.at = static_cast<std::size_t>(p - text.bytes);
        if (p == end)
            return LineEnd::NeedMore;
        if (*p == '\n')
            return LineEnd::LineFeed;
        if (*p == 0x1A)
            return LineEnd::EndMark;
        scan.nul = scan.nul || *p == 0;
    }
}

// Looks on from scan.at for the line's end: an LF, the end mark 0x1A, or the end of the text
// read so far (NeedMore); scan.at is left there.
LineEnd FindLineEnd(Text text, LineScan& scan) noexcept {
    if (!scan.nul && !scan.illFormed) {
        const char* const p = PlainUpTo(text, scan.at);
        scan.at = static_cast<std::size_t>(p - text.bytes);
        if (scan.at != text.size && *p == '\n')
            return LineEnd::LineFeed;  // as nearly every line ends
    }
    return FindLineEndPastPlain(text, scan);
}
}  // namespace

// Reads a text as UTF-8 (a UTF-16LE file comes through an adapter that decodes it) and gives
// it out line by line.
class TextStream {
  public:
    // head: the text's first bytes, read already, from headAt on in the source's bytes.
    // chunkBytes: how much one read asks for.
    TextStream(std::unique_ptr<platform::ByteSource> utf8, std::string_view head,
               std::size_t headAt, std::size_t chunkBytes)
        : m_source(std::move(utf8)),
          m_wellFormed(m_source->GivesWellFormedUtf8()),
          m_chunkBytes(chunkBytes),
          m_origin(headAt) {
        if (auto* faults = platform::seams::InstalledFaults())
            faults->StreamOpened();
        if (!head.empty()) {
            std::memcpy(Room(head.size()), head.data(), head.size());
            m_size = head.size();
        }
    }

    ~TextStream() {
        if (auto* faults = platform::seams::InstalledFaults())
            faults->StreamClosed();
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    BOOL ReadLine(std::string_view& line);
    std::size_t ExpectedBytes() const noexcept { return m_source->ExpectedBytes(); }
    bool MetEndMark() const noexcept { return m_metEndMark; }
    std::vector<TextStreamPtr> SplitOff(std::size_t parts);

  private:
    // Where `more` bytes can be written behind the text, the buffer grown if need be.
    char* Room(std::size_t more);
    // Drops the text given out and reads the next chunk behind the rest; returns how far the
    // rest moved down. Reading nothing means the end of the text.
    std::size_t Fill();
    LineEnd Find(LineScan& scan) noexcept {
        return FindLineEnd({m_text.get(), m_size, m_wellFormed, m_ended, m_plainEnd}, scan);
    }
    // The line from m_pos to lineEnd, given out as well-formed UTF-8.
    std::string_view Line(std::size_t lineEnd, const LineScan& scan);
    BOOL NextLine(std::string_view& line);

    std::unique_ptr<platform::ByteSource> m_source;
    bool m_wellFormed;  // the source's bytes need no check
    std::size_t m_chunkBytes;
    // The text not yet given out, from m_pos to m_size, as the source gave it: a line that
    // is well-formed, as nearly every one is, goes out as it stands, and only another is
    // decoded. Never zeroed first, since every byte up to m_size is written before it is read.
    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;       // start of the next line
    std::size_t m_plainEnd = 0;  // how far the text is checked ahead (see Text)
    // Where m_text[0] is in the source's bytes, so that a line's place in the whole text is
    // known when the text is read in parts.
    std::size_t m_origin;
    // A part's lines are those that start in front of here; the next part has the rest.
    std::size_t m_stopAt = std::numeric_limits<std::size_t>::max();
    // A part starts a byte before its own first line could: the bytes up to the first line
    // end are the end of a line of the part in front.
    bool m_skipPartial = false;
    bool m_started = false;     // a line has been asked for
    bool m_metEndMark = false;  // the text ended at 0x1A, so nothing behind it belongs to it
    // Nothing more is read: the source has given everything, or the end mark was met and
    // the text ends there.
    bool m_ended = false;
    std::string m_decoded;  // the last line given out, when it had to be decoded
};

void TextStreamDeleter::operator()(TextStream* stream) const noexcept {
    delete stream;
}

char* TextStream::Room(std::size_t more) {
    if (more > m_capacity - m_size) {
        // Doubling keeps a long line's growth linear.
        const std::size_t capacity = std::max(m_size + more, 2 * m_capacity);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0)
            std::memcpy(grown.get(), m_text.get(), m_size);
        m_text = std::move(grown);
        m_capacity = capacity;
    }
    return m_text.get() + m_size;
}

std::size_t TextStream::Fill() {
    // Drop what has been given out before the buffer grows further.
    const std::size_t moved = m_pos;
    if (moved > 0) {
        std::memmove(m_text.get(), m_text.get() + moved, m_size - moved);
        m_size -= moved;
        m_plainEnd = m_plainEnd > moved ? m_plainEnd - moved : 0;
        m_pos = 0;
        m_origin += moved;
    }
    const long long got = m_source->Read(Room(m_chunkBytes), m_chunkBytes);
    if (got < 0)
        throw CFileException();
    m_size += static_cast<std::size_t>(got);
    m_ended = got == 0;
    return moved;
}

std::string_view TextStream::Line(std::size_t lineEnd, const LineScan& scan) {
    std::string_view text(m_text.get() + m_pos, lineEnd - m_pos);
    // A line's text ends at its first U+0000; a 0 byte is nothing else, well-formed or not.
    if (scan.nul)
        text = text.substr(0, text.find('\0'));
    if (!scan.illFormed)
        return text;
    // Bytes below 0x80 never belong to a sequence, so line ends are found in the bytes as
    // they stand, and the line alone decodes as the whole text would.
    m_decoded = platform::DecodeUtf8(text);
    return m_decoded;
}

BOOL TextStream::ReadLine(std::string_view& line) {
    m_started = true;
    if (m_skipPartial) {
        m_skipPartial = false;
        std::string_view partial;
        if (!NextLine(partial))
            return FALSE;
    }
    if (m_origin + m_pos >= m_stopAt)
        return FALSE;
    return NextLine(line);
}

BOOL TextStream::NextLine(std::string_view& line) {
    if (ReadShouldFail())
        throw CFileException();
    LineScan scan{m_pos};
    LineEnd end = Find(scan);
    while (end == LineEnd::NeedMore && !m_ended) {
        scan.at -= Fill();  // the bytes looked at need no second look
        end = Find(scan);
    }
    const std::size_t stop = scan.at;
    std::size_t lineEnd = stop;
    if (end == LineEnd::LineFeed) {
        // A CR right before the LF goes with it. Counted rather than branched on, since files
        // mix line ends as they please.
        lineEnd -= static_cast<std::size_t>(lineEnd > m_pos && m_text[lineEnd - 1] == '\r');
    } else {
        // The end mark, or the end of the text: the text in front of it is the last line,
        // and nothing behind it is read.
        m_ended = true;
        m_metEndMark = m_metEndMark || end == LineEnd::EndMark;
        m_size = stop;
        if (stop == m_pos)
            return FALSE;
    }
    line = Line(lineEnd, scan);
    m_pos = std::min(stop + 1, m_size);
    return TRUE;
}

// Parts end where the next begins, at bytes spread evenly over the text; each reads on past
// its end to finish its last line, as the next skips to its first.
std::vector<TextStreamPtr> TextStream::SplitOff(std::size_t parts) {
    std::vector<TextStreamPtr> split;
    const std::size_t total = m_source->ExpectedBytes();
    if (m_started || m_skipPartial || m_stopAt != std::numeric_limits<std::size_t>::max() ||
        total <= m_origin)
        return split;
    const std::size_t bytes = total - m_origin;
    parts = std::min(parts, bytes);
    if (parts < 2)
        return split;
    split.reserve(parts - 1);
    std::size_t stop = std::numeric_limits<std::size_t>::max();
    // From the last part to the second, so that each knows where the one behind it starts.
    for (std::size_t k = parts - 1; k >= 1; --k) {
        const std::size_t begin = m_origin + bytes / parts * k + bytes % parts * k / parts;
        std::unique_ptr<platform::ByteSource> source = m_source->From(begin - 1);
        if (!source)
            return {};
        auto part = std::make_unique<TextStream>(std::move(source), std::string_view{}, begin - 1,
                                                 m_chunkBytes);
        part->m_skipPartial = true;
        part->m_stopAt = stop;
        stop = begin;
        split.emplace_back(part.release());
    }
    std::reverse(split.begin(), split.end());
    m_stopAt = stop;
    return split;
}

namespace {
// The first bytes of an open device, however few each read gives: how many, up to 3, or -1
// on a read failure.
long long ReadHead(platform::ByteSource& device, char (&head)[3]) {
    std::size_t got = 0;
    while (got < sizeof head) {
        const long long more = device.Read(head + got, sizeof head - got);
        if (more < 0)
            return -1;
        if (more == 0)
            break;
        got += static_cast<std::size_t>(more);
    }
    return static_cast<long long>(got);
}

// Reads the first bytes of an open device to choose the encoding, then makes the stream.
int OpenOnDevice(TextStreamPtr* stream, std::unique_ptr<platform::ByteSource> device,
                 std::size_t chunkBytes) {
    char bytes[3];
    const long long got = ReadHead(*device, bytes);
    if (got < 0)
        return EIO;
    std::string_view head(bytes, static_cast<std::size_t>(got));
    std::size_t headAt = 0;
    if (head.starts_with("\xFE\xFF"))
        return EINVAL;
    if (head == "\xEF\xBB\xBF") {
        head = {};
        headAt = 3;
    } else if (head.starts_with("\xFF\xFE")) {
        device = platform::Utf16LeAsUtf8Bytes(std::move(device), head.substr(2), chunkBytes);
        head = {};
    }
    stream->reset(new TextStream(std::move(device), head, headAt, chunkBytes));
    return 0;
}
}  // namespace

int _wfopen_s(TextStreamPtr* stream, const CString& path, std::u16string_view mode) {
    if (stream == nullptr)
        return EINVAL;
    stream->reset();
    if (mode != u"rt,ccs=UTF-8")
        return EINVAL;
    std::unique_ptr<platform::ByteSource> file;
    if (const int error = platform::OpenFileBytes(path, file); error != 0)
        return error;
    return OpenOnDevice(stream, std::move(file), kTextChunkBytes);
}

int OpenTextStreamFromBytes(TextStreamPtr* stream, std::string bytes, std::size_t chunkBytes) {
    if (stream == nullptr)
        return EINVAL;
    stream->reset();
    // A chunk larger than the whole text would only be allocated for nothing.
    chunkBytes = std::clamp<std::size_t>(std::min(chunkBytes, bytes.size()), 1, kTextChunkBytes);
    return OpenOnDevice(stream, platform::MemoryBytes(std::move(bytes)), chunkBytes);
}

BOOL CStdioFile::ReadLineUtf8(std::string_view& line) {
    if (!m_stream)
        throw CFileException();
    try {
        return m_stream->ReadLine(line);
    } catch (const std::bad_alloc&) {
        // The buffers are the standard library's; their failure is the layer's memory error.
        throw CMemoryException();
    }
}

std::vector<CStdioFile> CStdioFile::SplitOffLines(std::size_t parts) {
    std::vector<CStdioFile> split;
    if (!m_stream)
        return split;
    try {
        std::vector<TextStreamPtr> streams = m_stream->SplitOff(parts);
        split.reserve(streams.size());
        for (TextStreamPtr& stream : streams)
            split.emplace_back(std::move(stream));
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    return split;
}

bool CStdioFile::MetEndMark() const noexcept {
    return m_stream && m_stream->MetEndMark();
}

std::size_t CStdioFile::ExpectedTextBytes() const noexcept {
    return m_stream ? m_stream->ExpectedBytes() : 0;
}

BOOL CStdioFile::ReadString(CString& line) {
    std::string_view utf8;
    if (!ReadLineUtf8(utf8))
        return FALSE;
    try {
        line.SetText(platform::WidenUtf8(utf8));
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    return TRUE;
}
