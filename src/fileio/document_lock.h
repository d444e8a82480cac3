#pragma once
#include <string>

// An exclusive lock on a document from reading it to putting the new version
// in its place, shared by every program that writes documents.  On POSIX a
// hidden lock file beside the document (".NAME.lock") held by flock and
// removed on release; on Windows a lock file "NAME.lock" opened unshared and
// removed when closed.
// The lock file of a document: beside the file its name leads to.
std::string LockFileOf(const std::string& document);

class CDocumentLock {
public:
    CDocumentLock() = default;
    CDocumentLock(const CDocumentLock&) = delete;
    CDocumentLock& operator=(const CDocumentLock&) = delete;
    ~CDocumentLock() { Release(); }

    // Waits for the lock: 0 or the errno value.
    int Acquire(const std::string& document);
    void Release();

private:
#ifdef _WIN32
    void* m_h = nullptr;
#else
    std::string m_path;
    int m_fd = -1;
#endif
};
