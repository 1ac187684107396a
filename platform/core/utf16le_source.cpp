// A UTF-16LE file read as UTF-8, so that the line reader meets one encoding only.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/file_bytes.h"
#include "platform/core/unicode.h"

namespace platform {
namespace {

// What one or two bytes decode to at most, the decoder's held unit included: where a read
// asks for less, the text waits here.
constexpr std::size_t kSpillBytes = MaxDecodedBytes(2);

class Utf16LeAsUtf8 : public ByteSource {
  public:
    Utf16LeAsUtf8(std::unique_ptr<ByteSource> utf16, std::string_view head, std::size_t chunkBytes)
        : m_utf16(std::move(utf16)),
          m_chunkBytes(std::max(chunkBytes, head.size())),
          m_in(std::make_unique_for_overwrite<unsigned char[]>(m_chunkBytes)),
          m_inSize(head.size()) {
        if (!head.empty())
            std::memcpy(m_in.get(), head.data(), head.size());
    }

    // 0 only at the end: bytes that complete no character yet (a unit's first byte, a high
    // surrogate) are held, and the read goes on.
    long long Read(char* buffer, std::size_t count) override {
        for (;;) {
            if (m_spillPos != m_spillSize)
                return FromSpill(buffer, count);
            if (m_inPos == m_inSize) {
                if (m_ended)
                    return 0;
                if (!Refill())
                    return -1;
                continue;
            }
            if (count < kSpillBytes) {
                ToSpill();
                continue;
            }
            if (const char* end = DecodeInto(buffer, count); end != buffer)
                return end - buffer;
        }
    }

    bool GivesWellFormedUtf8() const noexcept override { return true; }
    // One byte of UTF-8 for each unit, as Latin text takes; other scripts take more.
    std::size_t ExpectedBytes() const noexcept override { return m_utf16->ExpectedBytes() / 2; }

  private:
    // The next bytes of the file; at its end, what the decoder still holds. False on a read
    // failure.
    bool Refill() {
        const long long got = m_utf16->Read(reinterpret_cast<char*>(m_in.get()), m_chunkBytes);
        if (got < 0)
            return false;
        m_inPos = 0;
        m_inSize = static_cast<std::size_t>(got);
        if (got == 0) {
            m_ended = true;
            m_spillPos = 0;
            m_spillSize = static_cast<std::size_t>(m_decoder.Finish(m_spill) - m_spill);
        }
        return true;
    }

    // Decodes into the caller's room, as much at a time as the room left is sure to hold,
    // until the bytes read or the room run out.
    char* DecodeInto(char* out, std::size_t count) {
        const char* const end = out + count;
        while (m_inPos != m_inSize && static_cast<std::size_t>(end - out) >= kSpillBytes) {
            const std::size_t room = static_cast<std::size_t>(end - out);
            const std::size_t take = std::min(m_inSize - m_inPos, (room - MaxDecodedBytes(0)) / 3);
            out = m_decoder.Decode(m_in.get() + m_inPos, take, out);
            m_inPos += take;
        }
        return out;
    }

    void ToSpill() {
        const std::size_t take = std::min<std::size_t>(m_inSize - m_inPos, 2);
        m_spillPos = 0;
        m_spillSize = static_cast<std::size_t>(
            m_decoder.Decode(m_in.get() + m_inPos, take, m_spill) - m_spill);
        m_inPos += take;
    }

    long long FromSpill(char* buffer, std::size_t count) {
        const std::size_t n = std::min(count, m_spillSize - m_spillPos);
        std::memcpy(buffer, m_spill + m_spillPos, n);
        m_spillPos += n;
        return static_cast<long long>(n);
    }

    std::unique_ptr<ByteSource> m_utf16;
    std::size_t m_chunkBytes;
    Utf16LeDecoder m_decoder;
    // The file's bytes read and not yet decoded, from m_inPos to m_inSize.
    std::unique_ptr<unsigned char[]> m_in;
    std::size_t m_inPos = 0;
    std::size_t m_inSize;
    bool m_ended = false;  // the file's end met, and the decoder finished
    char m_spill[kSpillBytes];
    std::size_t m_spillPos = 0;
    std::size_t m_spillSize = 0;
};

}  // namespace

std::unique_ptr<ByteSource> Utf16LeAsUtf8Bytes(std::unique_ptr<ByteSource> utf16,
                                               std::string_view head, std::size_t chunkBytes) {
    return std::make_unique<Utf16LeAsUtf8>(std::move(utf16), head, chunkBytes);
}

}  // namespace platform
