#pragma once
// The file calls of the POSIX side of this folder: descriptors that close
// themselves, a sink that writes to one, reads that see the end.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "fileio/byte_sink.h"

namespace posixfile {

class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    int Close();

private:
    int m_fd = -1;
};

// Writes to a descriptor; throws CFileException naming path.
class CFdSink : public IByteSink {
public:
    CFdSink(int fd, const std::string& path) : m_fd(fd), m_path(path) {}
    void Write(const char* data, std::size_t size) override;
    std::uint64_t Written() const { return m_written; }

private:
    int m_fd;
    const std::string& m_path;
    std::uint64_t m_written = 0;
};

// Reads up to size bytes; fewer only at the end of the file.  -1 on error.
ssize_t ReadFull(int fd, char* data, std::size_t size);

// Opens a file for reading without waiting on it (a FIFO without a writer,
// a terminal) and without making it the controlling terminal.
int OpenForReading(const std::string& path);

// What a file that is not a regular file is, in the user's words.
const char* KindOf(mode_t mode);

// Copies the rest of from into to; false with errno set on failure.
bool CopyAll(int from, int to);

} // namespace posixfile
#endif
