#pragma once
// What other programs do to a file or a pipe while Lumivo opens it, on Windows. Kept apart
// from the tests: <windows.h> and the layer's own Win32 names cannot meet in one source.
#include <string>
#include <thread>

namespace wintest {

enum class Hold {
    Reading,      // for reading, sharing everything: a viewer
    Writing,      // for writing, sharing reading and writing: a program saving or appending
    Exclusively,  // for reading and writing, sharing nothing
};

// A handle on an existing file as another program would hold it, closed with the object.
class OtherHandle {
  public:
    OtherHandle(const std::u16string& path, Hold hold);
    ~OtherHandle();
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool IsOpen() const;

  private:
    void* m_handle;
};

// Whether another program could open the file for writing now.
bool OpenableForWriting(const std::u16string& path);

// A named pipe whose server writes one line to the first client that connects and keeps the
// pipe open until the object ends, so a reader of the client end would get the line.
class PipeWithALine {
  public:
    PipeWithALine();
    ~PipeWithALine();
    PipeWithALine(const PipeWithALine&) = delete;
    PipeWithALine& operator=(const PipeWithALine&) = delete;

    bool IsOpen() const;
    const std::u16string& Name() const { return m_name; }

  private:
    void Serve();

    std::u16string m_name;
    void* m_pipe;
    void* m_stop;
    std::thread m_server;
};

}  // namespace wintest
