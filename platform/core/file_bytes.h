#pragma once
// Where the text reader's bytes come from: an open file of the system's, or bytes held in
// memory, either of them read as it stands or, for a UTF-16LE text, decoded to UTF-8 on the
// way. Private to the layer.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/cstring.h"

namespace platform {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to count bytes into buffer: the number read, 0 at the end, -1 on a read failure.
    virtual long long Read(char* buffer, std::size_t count) = 0;
    // True when every byte given is well-formed UTF-8 already, as a decoder's output is, so
    // that a reader need not check it again.
    virtual bool GivesWellFormedUtf8() const noexcept { return false; }
    // About how many bytes the reads will give in all, where that is known ahead (a file's
    // size when it was opened); 0 where it is not.
    virtual std::size_t ExpectedBytes() const noexcept { return 0; }
    // A second source over the same bytes, reading from `offset` (counted from the first
    // byte this one gave) to the end, for another thread to read while this one goes on:
    // neither's reads move the other's place. Null where the bytes can only be read in turn
    // (a decoder's output). The part may outlive this source.
    virtual std::unique_ptr<ByteSource> From(std::size_t /*offset*/) const { return nullptr; }
};

// Opens a regular file for reading: 0 and the source, or an errno value. A directory, a
// FIFO or a device is refused without being waited on. The file is shared for reading only
// as far as the system allows: while another program has it open for writing the open fails
// (EACCES), and while the source lives another program's open for writing does not get
// through (on Windows it fails; on Linux, under a read lease, it waits, and where no lease
// can be had the file opens without one).
int OpenFileBytes(const CString& path, std::unique_ptr<ByteSource>& source);

std::unique_ptr<ByteSource> MemoryBytes(std::string bytes);

// The UTF-8 of a UTF-16LE text (head, then what utf16 gives), decoded as Utf16LeDecoder
// does; a read of the adapter reads at most chunkBytes of utf16. A read gives at least one
// byte until the text ends, however few it asks for.
std::unique_ptr<ByteSource> Utf16LeAsUtf8Bytes(std::unique_ptr<ByteSource> utf16,
                                               std::string_view head, std::size_t chunkBytes);

#ifdef _WIN32
// The name under which Windows opens path even where it is longer than the old 260-character
// limit: the full path, with the \\?\ prefix (\\?\UNC\ for a share) when it is that long.
std::wstring LongPathForm(const std::wstring& path);
#endif

}  // namespace platform
