#include "platform/core/stdiofile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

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
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
    long long Read(char* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<long long>(n);
    }

  private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};
}  // namespace

namespace platform {
std::unique_ptr<ByteSource> MemoryBytes(std::string bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}
}  // namespace platform

class TextStream {
  public:
    enum class Encoding { Utf8, Utf16Le };

    // chunkBytes: how much one read asks the device for.
    TextStream(std::unique_ptr<platform::ByteSource> device, Encoding encoding, std::string head,
               std::size_t chunkBytes)
        : m_device(std::move(device)), m_encoding(encoding), m_chunkBytes(chunkBytes) {
        if (auto* faults = platform::seams::InstalledFaults())
            faults->StreamOpened();
        Take(head.data(), head.size());
    }

    ~TextStream() {
        if (auto* faults = platform::seams::InstalledFaults())
            faults->StreamClosed();
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    BOOL ReadLine(std::string_view& line);

  private:
    // A line that ends at an LF in the text already read and holds nothing that needs more
    // than cutting out, as nearly every line; false when the line needs ReadLine's full look.
    bool ReadPlainLine(std::string_view& line);
    // Where `more` bytes can be written behind the text, the buffer grown if need be.
    char* Room(std::size_t more);
    // Adds bytes of the file to the text: a UTF-16 file's decoded, a UTF-8 file's as they are.
    void Take(const char* bytes, std::size_t count);
    // Reads the next chunk into the text; false at the end of the file.
    bool Fill();
    // The line from m_pos to lineEnd, given out as well-formed UTF-8.
    std::string_view Line(std::size_t lineEnd, bool nul);

    std::unique_ptr<platform::ByteSource> m_device;
    Encoding m_encoding;
    std::size_t m_chunkBytes;
    platform::Utf16LeDecoder m_utf16;
    // The text not yet given out, from m_pos to m_size. A UTF-8 file's bytes stand here as
    // they are, checked as far as they are read (m_plainEnd): a line that is well-formed, as
    // nearly every one is, goes out as it stands, and only another is decoded. A UTF-16
    // file's text stands here decoded. Never zeroed first, since every byte up to m_size is
    // written before it is read.
    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;  // start of the next line
    // The text from m_pos up to here is known to be well-formed and to hold no NUL and no
    // 0x1A, so a line that ends within it goes out as it stands.
    std::size_t m_plainEnd = 0;
    bool m_eofSeen = false;           // every byte read
    bool m_ended = false;             // 0x1A met, or nothing left
    std::unique_ptr<char[]> m_chunk;  // a UTF-16 file's bytes on their way to the text
    std::string m_decoded;            // the last line given out, when it had to be decoded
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

void TextStream::Take(const char* bytes, std::size_t count) {
    if (count == 0)
        return;  // no buffer yet, perhaps
    if (m_encoding == Encoding::Utf8) {
        std::memcpy(Room(count), bytes, count);
        m_size += count;
        return;
    }
    char* const end = m_utf16.Decode(reinterpret_cast<const unsigned char*>(bytes), count,
                                     Room(platform::MaxDecodedBytes(count)));
    m_size = static_cast<std::size_t>(end - m_text.get());
}

bool TextStream::Fill() {
    if (m_eofSeen)
        return false;
    // Drop what has been given out before the buffer grows further.
    if (m_pos > 0) {
        std::memmove(m_text.get(), m_text.get() + m_pos, m_size - m_pos);
        m_size -= m_pos;
        m_plainEnd = m_plainEnd > m_pos ? m_plainEnd - m_pos : 0;
        m_pos = 0;
    }
    // A UTF-8 file is read straight into the text; a UTF-16 one is decoded on its way there.
    char* into = nullptr;
    if (m_encoding == Encoding::Utf8) {
        into = Room(m_chunkBytes);
    } else {
        if (!m_chunk)
            m_chunk = std::make_unique_for_overwrite<char[]>(m_chunkBytes);
        into = m_chunk.get();
    }
    const long long got = m_device->Read(into, m_chunkBytes);
    if (got < 0)
        throw CFileException();
    if (got == 0) {
        m_eofSeen = true;
        if (m_encoding == Encoding::Utf16Le)
            m_size = static_cast<std::size_t>(m_utf16.Finish(Room(platform::MaxDecodedBytes(0))) -
                                              m_text.get());
        return true;
    }
    if (m_encoding == Encoding::Utf8)
        m_size += static_cast<std::size_t>(got);
    else
        Take(into, static_cast<std::size_t>(got));
    return true;
}

std::string_view TextStream::Line(std::size_t lineEnd, bool nul) {
    std::string_view text(m_text.get() + m_pos, lineEnd - m_pos);
    // A line's text ends at its first U+0000; a 0 byte is nothing else, well-formed or not.
    if (nul)
        text = text.substr(0, text.find('\0'));
    // A UTF-16 file's text was made well-formed as it was decoded.
    if (m_encoding == Encoding::Utf16Le || platform::IsWellFormedUtf8(text))
        return text;
    // Bytes below 0x80 never belong to a sequence, so a UTF-8 file's line ends are found
    // in its bytes as they stand, and the line alone decodes as the whole file would.
    m_decoded = platform::DecodeUtf8(text);
    return m_decoded;
}

bool TextStream::ReadPlainLine(std::string_view& line) {
    if (m_pos == m_size)
        return false;  // perhaps no buffer yet
    const char* const begin = m_text.get();
    const char* const lineFeed = platform::bytes::FindByte(begin + m_pos, begin + m_size, '\n');
    if (lineFeed == begin + m_size)
        return false;
    const auto stop = static_cast<std::size_t>(lineFeed - begin);
    if (stop > m_plainEnd) {
        // Everything read so far is checked at once: lines are short, chunks are not. A
        // UTF-16 file's text is well-formed as decoded.
        const char* const from = begin + std::max(m_plainEnd, m_pos);
        const char* const end = begin + m_size;
        m_plainEnd = static_cast<std::size_t>(
            (m_encoding == Encoding::Utf8 ? platform::FindIllFormedOr(from, end, '\0', '\x1A')
                                          : platform::bytes::FindEither(from, end, '\0', '\x1A')) -
            begin);
        if (stop > m_plainEnd)
            return false;
    }
    std::size_t lineEnd = stop;
    if (lineEnd > m_pos && begin[lineEnd - 1] == '\r')
        --lineEnd;
    line = std::string_view(begin + m_pos, lineEnd - m_pos);
    m_pos = stop + 1;
    return true;
}

BOOL TextStream::ReadLine(std::string_view& line) {
    if (ReadShouldFail())
        throw CFileException();
    if (m_ended)
        return FALSE;
    if (ReadPlainLine(line))
        return TRUE;
    // The full look: a line that a refill cuts, holds a NUL, meets 0x1A, is not well-formed
    // or ends the file.
    std::size_t scan = m_pos;
    bool nul = false;  // a NUL ends the line's text early
    for (;;) {
        const char* const begin = m_text.get();
        const char* const end = begin + m_size;
        const char* p = begin + scan;
        for (;; ++p) {
            p = platform::bytes::FindAtMost(p, end, 0x1A);
            if (p == end || *p == '\n' || *p == 0x1A)
                break;
            nul = nul || *p == 0;
        }
        if (p != end) {
            const std::size_t stop = static_cast<std::size_t>(p - begin);
            std::size_t lineEnd = stop;
            if (*p == 0x1A) {
                m_ended = true;
                if (stop == m_pos) {
                    m_pos = m_size;
                    return FALSE;
                }
            } else if (lineEnd > m_pos && begin[lineEnd - 1] == '\r') {
                --lineEnd;
            }
            line = Line(lineEnd, nul);
            m_pos = stop + 1;
            return TRUE;
        }
        // The bytes scanned so far need no second look after the refill.
        const auto scanned = static_cast<std::size_t>(p - begin) - m_pos;
        if (!Fill()) {
            m_ended = true;
            if (m_pos == m_size)
                return FALSE;
            line = Line(m_size, nul);
            m_pos = m_size;
            return TRUE;
        }
        scan = m_pos + scanned;
    }
}

namespace {
// Reads the first bytes of an open device to choose the encoding, then makes the stream.
int OpenOnDevice(TextStreamPtr* stream, std::unique_ptr<platform::ByteSource> device,
                 std::size_t chunkBytes) {
    // The first bytes, however few each read gives.
    char head[3];
    long long got = 0;
    while (got < 3) {
        const long long more = device->Read(head + got, static_cast<std::size_t>(3 - got));
        if (more < 0)
            return EIO;
        if (more == 0)
            break;
        got += more;
    }
    if (got < 0)
        return EIO;
    const auto b = [&](int i) { return static_cast<unsigned char>(head[i]); };
    TextStream::Encoding encoding = TextStream::Encoding::Utf8;
    std::string kept(head, static_cast<std::size_t>(got));
    if (got >= 2 && b(0) == 0xFE && b(1) == 0xFF)
        return EINVAL;
    if (got == 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        kept.clear();
    } else if (got >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
        encoding = TextStream::Encoding::Utf16Le;
        kept.erase(0, 2);
    }
    stream->reset(new TextStream(std::move(device), encoding, std::move(kept), chunkBytes));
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
