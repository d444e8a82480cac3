#include "fileio/document_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/safe_replace.h"

namespace {

using Clock = std::chrono::steady_clock;

// One turn of a wait for a lock held by someone else: false when the wait
// ends (err says why).
class CWaiter {
public:
    explicit CWaiter(const SLockWait& wait) : m_wait(wait), m_deadline(Clock::now() + wait.limit) {}

    bool Again(int& err)
    {
        if (!m_told) {
            m_told = true;
            if (m_wait.waiting)
                m_wait.waiting();
        }
        if (m_wait.cancelled && m_wait.cancelled()) {
            err = ECANCELED;
            return false;
        }
        if (Clock::now() >= m_deadline) {
            err = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    }

private:
    const SLockWait& m_wait;
    Clock::time_point m_deadline;
    bool m_told = false;
};

} // namespace

std::string LockFailureMessage(int err, const std::string& document, const SLockWait& wait)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()));
    switch (err) {
    case ETIMEDOUT:
        return WithPath("Dokument %1 drží otevřený k zápisu jiný program déle než ", document) + seconds + " s.";
    case ECANCELED:
        return WithPath("Čekání na dokument %1, který zapisoval jiný program, bylo přerušeno.", document);
    default:
        return document + ": cannot be locked: " + std::strerror(err);
    }
}

#ifdef _WIN32
#include <windows.h>

#include "fileio/win32_util.h"

std::string LockFileOf(const std::string& document)
{
    return document + ".lock";
}

int CDocumentLock::Acquire(const std::string& document, const SLockWait& wait)
{
    Release();
    const std::wstring name = win32::Widen(LockFileOf(document));
    CWaiter waiter(wait);
    for (;;) {
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_h = h;
            return 0;
        }
        DWORD e = ::GetLastError();
        if (e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED)
            return win32::ErrnoFromError(e);
        int err = 0;
        if (!waiter.Again(err)) // held by another writer
            return err;
    }
}

void CDocumentLock::Release()
{
    if (m_h)
        ::CloseHandle(static_cast<HANDLE>(m_h));
    m_h = nullptr;
}

bool CDocumentLock::Held() const
{
    return m_h != nullptr;
}

#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the flock of fd, waiting as wait allows: 0 or the errno value.
int Flock(int fd, CWaiter& waiter)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        int err = 0;
        if (!waiter.Again(err))
            return err;
    }
}

// Whether fd is still the file at path: a lock file is removed by its
// holder on release, a document replaced by its new version.
bool StillAt(int fd, const std::string& path)
{
    struct stat held{}, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Opens the lock file, made when missing with the document's group and the
// permission bits of the document (of a new file when there is none yet), so
// that whoever may write the document may take its lock.  -1 with errno.
int OpenLockFile(const std::string& path, const std::string& target)
{
    struct stat doc{};
    const bool haveDoc = ::stat(target.c_str(), &doc) == 0 && S_ISREG(doc.st_mode);
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            if (haveDoc) {
                (void)::fchown(fd, static_cast<uid_t>(-1), doc.st_gid);
                (void)::fchmod(fd, (doc.st_mode & 0666) | S_IRUSR);
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        // Someone's lock file: flock needs no more than reading it.
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // Removed by its holder between the two opens: made anew.
        if (fd >= 0 || errno != ENOENT)
            return fd;
    }
}

} // namespace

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

int CDocumentLock::Acquire(const std::string& document, const SLockWait& wait)
{
    Release();
    std::string target, message;
    if (!ResolveSaveTarget(document, target, message))
        target = document;
    m_path = LockFileOf(document);
    CWaiter waiter(wait);

    // The lock file first.
    for (;;) {
        const int fd = OpenLockFile(m_path, target);
        if (fd < 0) {
            const int err = errno;
            // A lock file nobody may open (left by another user) does not
            // stop whoever may write the document: the document's own lock
            // below serves alone.
            if ((err == EACCES || err == EPERM || err == EROFS) && ::access(target.c_str(), W_OK) == 0)
                break;
            return err;
        }
        m_fd = fd;
        if (const int err = Flock(m_fd, waiter)) {
            Release();
            return err;
        }
        if (StillAt(m_fd, m_path))
            break;
        ::close(m_fd); // released and removed by its holder meanwhile
        m_fd = -1;
    }

    // Then the document itself, as long as it is there.
    for (;;) {
        int fd;
        do {
            fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (m_fd >= 0 || errno == ENOENT)
                return 0; // the lock file serves, or there is no document yet
            const int err = errno;
            Release();
            return err;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return 0; // not a document: the save refuses it
        }
        m_docFd = fd;
        if (const int err = Flock(m_docFd, waiter)) {
            Release();
            return err;
        }
        if (StillAt(m_docFd, target))
            return 0;
        ::close(m_docFd); // replaced by its new version meanwhile
        m_docFd = -1;
    }
}

void CDocumentLock::Release()
{
    if (m_docFd >= 0)
        ::close(m_docFd);
    m_docFd = -1;
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

bool CDocumentLock::Held() const
{
    return m_fd >= 0 || m_docFd >= 0;
}
#endif
