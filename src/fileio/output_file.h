#pragma once
#include <functional>
#include <string>

#include "fileio/byte_sink.h"
#include "fileio/safe_replace.h"

// An output file of a command, opened before the work that fills it: a
// character device or a FIFO is opened at once and written directly (a FIFO
// that finds no reader within two seconds is an error); anything else is
// written by WriteFileAtomically once the content is there.
class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // False, with the reason in message, when a FIFO or device cannot be
    // opened.  A regular file is not touched yet.
    bool Open(const std::string& path, std::string& message);
    // Whether the output is a FIFO or a device, already open.
    bool IsStream() const { return m_fd >= 0; }
    SaveResult Write(const std::function<void(IByteSink&)>& write);

private:
    std::string m_path;
    int m_fd = -1;
};

// Opens and writes at once.
SaveResult WriteOutputFile(const std::string& path, const std::function<void(IByteSink&)>& write);
