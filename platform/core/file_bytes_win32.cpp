// Files through Win32: CreateFileW, GetFileType, ReadFile at an offset.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/core/file_bytes.h"

namespace platform {
namespace {
// The open file, shared by a source and the parts made from it: the last one closes it.
class Handle {
  public:
    explicit Handle(HANDLE file) : m_file(file) {}
    ~Handle() { ::CloseHandle(m_file); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const noexcept { return m_file; }

  private:
    HANDLE m_file;
};

// Every read names its offset, since a read at an offset moves the handle's one file
// position: a source and its parts each keep a place of their own.
class FileBytes : public ByteSource {
  public:
    FileBytes(std::shared_ptr<Handle> file, std::size_t begin)
        : m_file(std::move(file)), m_begin(begin), m_pos(begin) {}

    std::size_t ExpectedBytes() const noexcept override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(m_file->Get(), &size) || size.QuadPart <= 0)
            return 0;
        const auto bytes = static_cast<std::size_t>(size.QuadPart);
        return bytes > m_begin ? bytes - m_begin : 0;
    }

    long long Read(char* buffer, std::size_t count) override {
        const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(m_pos & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(m_pos) >> 32);
        DWORD got = 0;
        if (!::ReadFile(m_file->Get(), buffer, ask, &got, &at))
            return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
        m_pos += got;
        return got;
    }

    std::unique_ptr<ByteSource> From(std::size_t offset) const override {
        return std::make_unique<FileBytes>(m_file, m_begin + offset);
    }

  private:
    std::shared_ptr<Handle> m_file;
    std::size_t m_begin;  // where the first read started
    std::size_t m_pos;
};
}  // namespace

std::wstring LongPathForm(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    full.resize(::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr));
    // Shorter names keep their usual form, and a name already in the long form stays as is.
    if (full.size() < MAX_PATH || full.compare(0, 4, L"\\\\?\\") == 0 ||
        full.compare(0, 4, L"\\\\.\\") == 0)
        return full;
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

int OpenFileBytes(const CString& path, std::unique_ptr<ByteSource>& source) {
    std::wstring name(path.View().begin(), path.View().end());
    if (name.empty() || name.find(L'\0') != std::wstring::npos)
        return ENOENT;
    name = LongPathForm(name);
    // Shared for reading only: while another program writes the file, the open fails, and
    // while it is read nobody can open it for writing.
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    }
    auto handle = std::make_shared<Handle>(file);
    // A pipe or a device is refused rather than read or waited on; a folder never opens.
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return EACCES;
    source = std::make_unique<FileBytes>(std::move(handle), 0);
    return 0;
}

}  // namespace platform
