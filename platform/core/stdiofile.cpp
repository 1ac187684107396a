#include "platform/core/stdiofile.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"

namespace {
long g_readFailAt = 0;
bool g_readFailPersistent = false;
long g_readCalls = 0;

bool ReadShouldFail() {
    if (g_readFailAt == 0)
        return false;
    ++g_readCalls;
    return g_readFailPersistent ? g_readCalls >= g_readFailAt : g_readCalls == g_readFailAt;
}

constexpr qint64 kChunkBytes = 256 * 1024;

std::filesystem::path ToFsPath(const CString& path) {
    return std::filesystem::path(std::u16string(path.View()));
}
}  // namespace

namespace platform::faults {
void FailReadAt(long k, bool persistent) {
    g_readFailAt = k;
    g_readFailPersistent = persistent;
    g_readCalls = 0;
}
}  // namespace platform::faults

class TextStream {
public:
    enum class Encoding { Utf8, Utf16Le };

    TextStream(std::unique_ptr<QFile> file, Encoding encoding, std::string head)
        : m_file(std::move(file)), m_encoding(encoding) {
        if (!head.empty())
            DecodeBytes(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    }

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

    std::unique_ptr<QFile> m_file;
    Encoding m_encoding;
    platform::Utf8Decoder m_utf8;
    platform::Utf16LeDecoder m_utf16;
    std::u16string m_text;   // decoded text not yet given out
    std::size_t m_pos = 0;   // start of the next line in m_text
    bool m_eofSeen = false;  // every byte decoded
    bool m_ended = false;    // 0x1A met, or nothing left
    std::vector<char> m_chunk;
};

void TextStreamDeleter::operator()(TextStream* stream) const noexcept { delete stream; }

bool TextStream::Fill() {
    if (m_eofSeen)
        return false;
    // Drop what has been given out before the buffer grows further.
    if (m_pos > 0) {
        m_text.erase(0, m_pos);
        m_pos = 0;
    }
    m_chunk.resize(static_cast<std::size_t>(kChunkBytes));
    const qint64 got = m_file->read(m_chunk.data(), kChunkBytes);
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
    for (;;) {
        const char16_t* begin = m_text.data();
        const char16_t* end = begin + m_text.size();
        const char16_t* p = std::find_if(begin + scan, end,
                                         [](char16_t c) { return c == u'\n' || c == 0x1A; });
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
            text = text.substr(0, text.find(u'\0'));
            line = CString(text);
            m_pos = stop + 1;
            return TRUE;
        }
        const std::size_t scanned = m_text.size() - m_pos;
        if (!Fill()) {
            m_ended = true;
            if (m_pos == m_text.size())
                return FALSE;
            std::u16string_view text(m_text.data() + m_pos, m_text.size() - m_pos);
            text = text.substr(0, text.find(u'\0'));
            line = CString(text);
            m_pos = m_text.size();
            return TRUE;
        }
        scan = m_pos + scanned;
    }
}

int _wfopen_s(TextStreamPtr* stream, const CString& path, const CString& mode) {
    if (stream == nullptr)
        return EINVAL;
    stream->reset();
    if (mode != u"rt,ccs=UTF-8")
        return EINVAL;
    std::error_code ec;
    const auto status = std::filesystem::status(ToFsPath(path), ec);
    if (ec)
        return ENOENT;
    if (!std::filesystem::is_regular_file(status))
        return EACCES;
    auto file = std::make_unique<QFile>(QString::fromUtf16(path.GetString(), path.GetLength()));
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return EACCES;
    char head[3];
    const qint64 got = file->read(head, 3);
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
    stream->reset(new TextStream(std::move(file), encoding, std::move(kept)));
    return 0;
}

BOOL CStdioFile::ReadString(CString& line) {
    if (!m_stream)
        throw CFileException();
    return m_stream->ReadLine(line);
}
