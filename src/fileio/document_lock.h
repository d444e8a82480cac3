#pragma once
#include <chrono>
#include <functional>
#include <string>

// An exclusive lock on a document from reading it to putting the new version
// in its place, shared by every program that writes documents (the desktop
// program's save and the tool's download alike).
//
// On POSIX a hidden lock file beside the file the name leads to
// (".NAME.lock", made readable and lockable by whoever may write the
// document), held by flock and removed on release; and the document file
// itself, so that two hard links of one document share the lock and a lock
// file that cannot be opened does not stop a writer who may write the
// document.  On Windows a lock file "NAME.lock" opened unshared and removed
// when closed.

// The lock file of a document: beside the file its name leads to.
std::string LockFileOf(const std::string& document);

// How long a lock held by someone else is waited for.
inline constexpr std::chrono::seconds kDocumentLockWait{30};

struct SLockWait {
    std::chrono::milliseconds limit = kDocumentLockWait;
    // Called once when the lock turns out to be held by someone else.
    std::function<void()> waiting;
    // Asked while waiting: true gives up at once.
    std::function<bool()> cancelled;
};

class CDocumentLock {
public:
    CDocumentLock() = default;
    CDocumentLock(const CDocumentLock&) = delete;
    CDocumentLock& operator=(const CDocumentLock&) = delete;
    ~CDocumentLock() { Release(); }

    // Waits for the lock: 0, ETIMEDOUT when it stayed held past the limit,
    // ECANCELED when the wait was cancelled, or the errno value of the
    // failure.
    int Acquire(const std::string& document, const SLockWait& wait = {});
    void Release();
    bool Held() const;

private:
#ifdef _WIN32
    void* m_h = nullptr;
#else
    std::string m_path;
    int m_fd = -1;    // the lock file
    int m_docFd = -1; // the document itself
#endif
};

// The reason a lock was not had after waiting as wait allowed, in the
// user's words.
std::string LockFailureMessage(int err, const std::string& document, const SLockWait& wait = {});
