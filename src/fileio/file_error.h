#pragma once
#include <stdexcept>
#include <string>

// The kinds of file error, each with its message for the user.
enum class FileErrorCause {
    Generic,       // "An unexpected error occurred while accessing %1."
    NotFound,      // "%1 was not found."
    BadPath,       // "%1 contains an invalid path."
    TooManyOpen,   // "%1 could not be opened because there are too many open files."
    AccessDenied,  // "Access to %1 was denied."
    InvalidFile,   // "An invalid file handle was associated with %1."
    DirectoryFull, // "%1 could not be created because the directory is full."
    HardIO,        // "A hardware I/O error was reported while accessing %1."
    Sharing,       // "A sharing violation occurred while accessing %1."
    Locking,       // "A locking violation occurred while accessing %1."
    DiskFull,      // "Disk full while accessing %1."
    EndOfFile,     // "An attempt was made to access %1 past its end."
};

FileErrorCause FileErrorCauseFromErrno(int err);
// The message with the path put in for %1.
std::string FileErrorMessage(FileErrorCause cause, const std::string& path);
std::string FileErrorMessageFromErrno(int err, const std::string& path);

// A failed system call on a file, carrying the errno value.
class CFileException : public std::runtime_error {
public:
    CFileException(int err, std::string path);
    int Errno() const { return m_errno; }
    const std::string& Path() const { return m_path; }

private:
    int m_errno;
    std::string m_path;
};

// text with path put in for its first %1.
std::string WithPath(std::string text, const std::string& path);
