// Files through Win32: CreateFileW, GetFileType, ReadFile.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/core/file_bytes.h"

namespace platform {
namespace {
class FileBytes : public ByteSource {
  public:
    explicit FileBytes(HANDLE file) : m_file(file) {}
    ~FileBytes() override { ::CloseHandle(m_file); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::size_t ExpectedBytes() const noexcept override {
        LARGE_INTEGER size{};
        return ::GetFileSizeEx(m_file, &size) && size.QuadPart > 0
                   ? static_cast<std::size_t>(size.QuadPart)
                   : 0;
    }

    long long Read(char* buffer, std::size_t count) override {
        const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD got = 0;
        if (!::ReadFile(m_file, buffer, ask, &got, nullptr))
            return -1;
        return got;
    }

  private:
    HANDLE m_file;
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
    auto bytes = std::make_unique<FileBytes>(file);
    // A pipe or a device is refused rather than read or waited on; a folder never opens.
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return EACCES;
    source = std::move(bytes);
    return 0;
}

}  // namespace platform
