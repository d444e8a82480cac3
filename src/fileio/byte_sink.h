#pragma once
#include <cstddef>

// Where written bytes go: a file, a string, a pipe.  Write throws on failure
// (a file sink throws CFileException).
class IByteSink {
public:
    virtual ~IByteSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};
