#pragma once
// The text-mode file open and the line reader.
//
// _wfopen_s with "rt,ccs=UTF-8" decides the encoding from the first bytes: EF BB BF is
// UTF-8 and FF FE is UTF-16 little-endian (neither is part of the text); FE FF is refused;
// anything else is UTF-8 with those bytes kept. Only regular files open: a directory, a
// FIFO or a device is refused rather than read or waited on. The file is shared for reading
// only (see OpenFileBytes): it does not open while another program writes it.
//
// ReadString gives one line at a time: a line ends at LF, a CR right before the LF goes
// with it and every other CR stays; the character 0x1A ends the file, though the text in
// front of it on its line is still a line; the last line needs no line end, and a final
// line end leaves no empty line behind it; a line's text ends at its first U+0000.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/types.h"

// How much one read of the reader asks for: small enough that a chunk and its decoded text
// stay in a core's own cache.
inline constexpr std::size_t kTextChunkBytes = 64 * 1024;

class TextStream;
struct TextStreamDeleter {
    void operator()(TextStream* stream) const noexcept;
};
using TextStreamPtr = std::unique_ptr<TextStream, TextStreamDeleter>;

// 0 and an open stream on success; an errno value otherwise.
int _wfopen_s(TextStreamPtr* stream, const CString& path, std::u16string_view mode);

// The same reader over bytes held in memory, with the first-bytes rules and result codes of
// _wfopen_s in "rt,ccs=UTF-8" mode, so that the line reader can be driven without files.
// chunkBytes: how much one read gives at most (smaller reads put chunk edges everywhere).
int OpenTextStreamFromBytes(TextStreamPtr* stream, std::string bytes,
                            std::size_t chunkBytes = kTextChunkBytes);

class CStdioFile {
  public:
    CStdioFile() = default;
    explicit CStdioFile(TextStreamPtr stream) : m_stream(std::move(stream)) {}
    // FALSE only when the file ends before any character of a line. A read failure throws
    // CFileException, and memory running out CMemoryException.
    BOOL ReadString(CString& line);
    // The same next line as UTF-8, without a copy: the view holds until the next read or
    // Close. It is well-formed: what the file held that was not is U+FFFD by now.
    BOOL ReadLineUtf8(std::string_view& line);
    // About how many bytes of UTF-8 the file's text takes, to make room for it ahead: the
    // file's size as it was opened (half of it for UTF-16, as Latin text takes); 0 where it
    // is not known.
    std::size_t ExpectedTextBytes() const noexcept;
    // For reading a large file on several threads: splits the lines not read yet into up to
    // `parts` runs of about the same bytes, in the file's order. This file keeps the first
    // run; the others come back, each a file of its own that gives exactly its run's lines,
    // as this one would have given them. A run may hold no line at all. Nothing comes back
    // (and this file reads on as before) when parts < 2, when a line has been read already,
    // or when the bytes can only be read in turn, as a UTF-16 file's decoded text is. The
    // files may be read at the same time, each by one thread.
    std::vector<CStdioFile> SplitOffLines(std::size_t parts);
    // True once a read met the end mark 0x1A: what follows it is not the file's text, so
    // neither are the lines of the runs split off behind this one.
    bool MetEndMark() const noexcept;
    void Close() noexcept { m_stream.reset(); }
    bool IsOpen() const noexcept { return m_stream != nullptr; }

  private:
    TextStreamPtr m_stream;
};
