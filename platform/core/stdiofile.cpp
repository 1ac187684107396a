#include "platform/core/stdiofile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_bytes.h"
#include "platform/core/seams.h"
#include "platform/core/unicode.h"

namespace {
bool ReadShouldFail() noexcept {
    platform::seams::Faults* faults = platform::seams::InstalledFaults();
    return faults != nullptr && faults->FailRead();
}

// Small enough that a chunk and its decoded text stay in a core's own cache.
constexpr std::size_t kChunkBytes = 64 * 1024;

// The first unit at or after p that is 0x1A or below (LF, the end-of-file mark and NUL are
// among them), or end. Four units at a time: a lane below 0x1B borrows in the subtraction,
// and lanes above a borrowing one are never looked at.
const char16_t* FindControl(const char16_t* p, const char16_t* end) {
    for (; end - p >= 4; p += 4) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t low = (word - 0x001B001B001B001Bu) & ~word & 0x8000800080008000u;
        if (low != 0) {
            // A flag means some unit of the four is a stop; on a little-endian machine the
            // lowest flag is the first such unit, elsewhere the walk below finds it.
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(low) / 16;
            else
                break;
        }
    }
    while (p != end && *p > 0x1A)
        ++p;
    return p;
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
        if (!head.empty())
            DecodeBytes(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    }

    ~TextStream() {
        if (auto* faults = platform::seams::InstalledFaults())
            faults->StreamClosed();
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    BOOL ReadLine(CString& line);

  private:
    void DecodeBytes(const unsigned char* bytes, std::size_t count) {
        if (m_encoding == Encoding::Utf8)
            m_utf8.Decode(bytes, count, m_text);
        else
            m_utf16.Decode(bytes, count, m_text);
    }
    // Reads and decodes the next chunk; false at the end of the file.
    bool Fill();

    std::unique_ptr<platform::ByteSource> m_device;
    Encoding m_encoding;
    std::size_t m_chunkBytes;
    platform::Utf8Decoder m_utf8;
    platform::Utf16LeDecoder m_utf16;
    std::u16string m_text;   // decoded text not yet given out
    std::size_t m_pos = 0;   // start of the next line in m_text
    bool m_eofSeen = false;  // every byte decoded
    bool m_ended = false;    // 0x1A met, or nothing left
    std::vector<char> m_chunk;
};

void TextStreamDeleter::operator()(TextStream* stream) const noexcept {
    delete stream;
}

bool TextStream::Fill() {
    if (m_eofSeen)
        return false;
    // Drop what has been given out before the buffer grows further.
    if (m_pos > 0) {
        m_text.erase(0, m_pos);
        m_pos = 0;
    }
    m_chunk.resize(m_chunkBytes);
    const long long got = m_device->Read(m_chunk.data(), m_chunkBytes);
    if (got < 0)
        throw CFileException();
    if (got == 0) {
        m_eofSeen = true;
        if (m_encoding == Encoding::Utf8)
            m_utf8.Finish(m_text);
        else
            m_utf16.Finish(m_text);
        return true;
    }
    DecodeBytes(reinterpret_cast<const unsigned char*>(m_chunk.data()),
                static_cast<std::size_t>(got));
    return true;
}

BOOL TextStream::ReadLine(CString& line) {
    if (ReadShouldFail())
        throw CFileException();
    if (m_ended)
        return FALSE;
    std::size_t scan = m_pos;
    bool nul = false;  // a NUL ends the line's text early
    for (;;) {
        const char16_t* begin = m_text.data();
        const char16_t* end = begin + m_text.size();
        const char16_t* p = begin + scan;
        for (;; ++p) {
            p = FindControl(p, end);
            if (p == end || *p == u'\n' || *p == 0x1A)
                break;
            nul = nul || *p == 0;
        }
        if (p != end) {
            const std::size_t stop = static_cast<std::size_t>(p - begin);
            std::size_t lineEnd = stop;
            const bool eofMark = *p == 0x1A;
            if (eofMark) {
                m_ended = true;
                if (stop == m_pos) {
                    m_pos = m_text.size();
                    return FALSE;
                }
            } else if (lineEnd > m_pos && m_text[lineEnd - 1] == u'\r') {
                --lineEnd;
            }
            std::u16string_view text(begin + m_pos, lineEnd - m_pos);
            if (nul)
                text = text.substr(0, text.find(u'\0'));
            line.SetText(text);
            m_pos = stop + 1;
            return TRUE;
        }
        // The units scanned so far need no second look after the refill.
        const std::size_t scanned = m_text.size() - m_pos;
        if (!Fill()) {
            m_ended = true;
            if (m_pos == m_text.size())
                return FALSE;
            std::u16string_view text(m_text.data() + m_pos, m_text.size() - m_pos);
            text = text.substr(0, text.find(u'\0'));
            line.SetText(text);
            m_pos = m_text.size();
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
    return OpenOnDevice(stream, std::move(file), kChunkBytes);
}

int OpenTextStreamFromBytes(TextStreamPtr* stream, std::string bytes) {
    if (stream == nullptr)
        return EINVAL;
    stream->reset();
    // A chunk larger than the whole text would only be allocated and zeroed for nothing.
    const std::size_t chunkBytes = std::clamp<std::size_t>(bytes.size(), 1, kChunkBytes);
    return OpenOnDevice(stream, platform::MemoryBytes(std::move(bytes)), chunkBytes);
}

BOOL CStdioFile::ReadString(CString& line) {
    if (!m_stream)
        throw CFileException();
    try {
        return m_stream->ReadLine(line);
    } catch (const std::bad_alloc&) {
        // The buffers are the standard library's; their failure is the layer's memory error.
        throw CMemoryException();
    }
}
