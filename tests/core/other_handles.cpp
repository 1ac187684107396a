/*
 * Plays the part of other programs through plain Win32 calls: it holds a file open under chosen
 * access and share modes, tries to open one for writing, and serves a named pipe. The pipe is
 * served on a thread of its own, which shares the pipe handle and a stop event with the object;
 * the destructor signals the event, waits for the thread and only then closes the handles.
 */
#include "other_handles.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

namespace wintest {
namespace {
std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

std::u16string Digits(unsigned long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
}  // namespace

OtherHandle::OtherHandle(const std::u16string& path, Hold hold) {
    DWORD access = GENERIC_READ;
    // A flag missing here makes the system refuse a later open that asks for that access.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (hold == Hold::Writing) {
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (hold == Hold::Exclusively) {
        access = GENERIC_READ | GENERIC_WRITE;
        share = 0;
    }
    m_handle = ::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
}

OtherHandle::~OtherHandle() {
    if (IsOpen())
        ::CloseHandle(m_handle);
}

bool OtherHandle::IsOpen() const {
    return m_handle != INVALID_HANDLE_VALUE;
}

bool OpenableForWriting(const std::u16string& path) {
    // Shares everything, so this open brings no share conflict of its own and fails when a holder
    // does not share writing.
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

PipeWithALine::PipeWithALine() {
    static std::atomic<unsigned> serial{0};
    // The process id keeps names apart between runs at the same time, the serial between objects
    // in one run.
    m_name =
        u"\\\\.\\pipe\\lumivo-test-" + Digits(::GetCurrentProcessId()) + u"-" + Digits(serial++);
    m_pipe = ::CreateNamedPipeW(Wide(m_name).c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 64, 64,
                                0, nullptr);
    m_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread starts last, because Serve reads m_pipe and m_stop as soon as it runs.
    if (IsOpen())
        m_server = std::thread([this] { Serve(); });
}

PipeWithALine::~PipeWithALine() {
    ::SetEvent(m_stop);
    if (m_server.joinable())
        m_server.join();
    if (IsOpen())
        ::CloseHandle(m_pipe);
    ::CloseHandle(m_stop);
}

bool PipeWithALine::IsOpen() const {
    return m_pipe != INVALID_HANDLE_VALUE && m_stop != nullptr;
}

void PipeWithALine::Serve() {
    const HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED overlapped{};
    overlapped.hEvent = done;
    DWORD count = 0;
    // Each step is overlapped so that the end of the object can break it off.
    const auto finish = [&](BOOL started) {
        if (started)
            return true;
        const DWORD error = ::GetLastError();
        // A client that connected before this call is reported as an error, yet the pipe is ready.
        if (error == ERROR_PIPE_CONNECTED)
            return true;
        if (error != ERROR_IO_PENDING)
            return false;
        // done stands first, so a finished step counts even when the stop event is set too. On a
        // stop the step is cancelled and then waited for, since the system may use overlapped
        // until it has ended.
        const HANDLE events[] = {done, m_stop};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0)
            return ::GetOverlappedResult(m_pipe, &overlapped, &count, FALSE) != 0;
        ::CancelIo(m_pipe);
        ::GetOverlappedResult(m_pipe, &overlapped, &count, TRUE);
        return false;
    };
    static const char kLine[] = "a line\r\n";
    if (finish(::ConnectNamedPipe(m_pipe, &overlapped))) {
        ::ResetEvent(done);
        overlapped = OVERLAPPED{};
        overlapped.hEvent = done;
        // Minus one leaves out the closing NUL, so 8 bytes are sent.
        if (finish(::WriteFile(m_pipe, kLine, sizeof kLine - 1, nullptr, &overlapped)))
            ::WaitForSingleObject(m_stop, INFINITE);
    }
    ::CloseHandle(done);
}

}  // namespace wintest
