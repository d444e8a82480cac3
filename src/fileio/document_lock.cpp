#include "fileio/document_lock.h"

#ifdef _WIN32
#include <windows.h>

#include "fileio/win32_util.h"

std::string LockFileOf(const std::string& document)
{
    return document + ".lock";
}

int CDocumentLock::Acquire(const std::string& document)
{
    const std::wstring name = win32::Widen(LockFileOf(document));
    for (;;) {
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_h = h;
            return 0;
        }
        DWORD err = ::GetLastError();
        if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED)
            return win32::ErrnoFromError(err);
        ::Sleep(50); // held by another download
    }
}

void CDocumentLock::Release()
{
    if (m_h)
        ::CloseHandle(static_cast<HANDLE>(m_h));
    m_h = nullptr;
}

#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/paths.h"
#include "fileio/safe_replace.h"

std::string LockFileOf(const std::string& document)
{
    // Named after the file itself, so that two names of one document (a
    // symbolic link and its file) share one lock.
    std::string target, message;
    if (!ResolveSaveTarget(document, target, message))
        target = document;
    const std::string folder = FolderOf(target);
    return (folder == "/" ? "" : folder) + "/." + NameOf(target) + ".lock";
}

int CDocumentLock::Acquire(const std::string& document)
{
    m_path = LockFileOf(document);
    for (;;) {
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return errno;
        int r;
        do
            r = ::flock(m_fd, LOCK_EX);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int err = errno;
            ::close(m_fd);
            m_fd = -1;
            return err;
        }
        // Whoever waited checks that the file it locked is still the one at
        // that name: its holder removes it on release.
        struct stat held{}, named{};
        if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return 0;
        ::close(m_fd);
        m_fd = -1;
    }
}

void CDocumentLock::Release()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}
#endif
