#pragma once
// The file calls of the Windows side of this folder: handles that close
// themselves and a sink that writes to one.
#ifdef _WIN32
#include <windows.h>

#include <string>

#include "fileio/byte_sink.h"

namespace win32 {

class CHandle {
public:
    explicit CHandle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~CHandle() { Close(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE Get() const { return m_h; }
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h)
    {
        Close();
        m_h = h;
    }
    bool Close()
    {
        bool ok = true;
        if (Valid())
            ok = ::CloseHandle(m_h) != 0;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

// The errno value of the last error of this thread.
int LastErrno();

// Writes to a handle; throws CFileException naming path.
class CHandleSink : public IByteSink {
public:
    CHandleSink(HANDLE h, const std::string& path) : m_h(h), m_path(path) {}
    void Write(const char* data, std::size_t size) override;

private:
    HANDLE m_h;
    const std::string& m_path;
};

bool IsFolder(const std::wstring& path);

} // namespace win32
#endif
