/*
 * Reports the thread's last Windows error as errno, writes bytes to a handle and tests for
 * folders.
 */
#ifdef _WIN32
#include "fileio/win32_file.h"

#include <cerrno>

#include "fileio/file_error.h"
#include "fileio/win32_util.h"

namespace win32 {

int LastErrno()
{
    return ErrnoFromError(::GetLastError());
}

void CHandleSink::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB.
        DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!::WriteFile(m_h, data, chunk, &done, nullptr))
            throw CFileException(LastErrno(), m_path);
        // Success with nothing written would repeat forever.
        if (done == 0)
            throw CFileException(ENOSPC, m_path);
        data += done;
        size -= done;
    }
}

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace win32
#endif
