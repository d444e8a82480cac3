/*
 * Turns errno values into messages for the user in two steps: the number is sorted into a cause,
 * and the cause picks a sentence whose %1 gives way to the path. CFileException runs both steps
 * when it is built, so its what() is ready to show while Errno() keeps the exact number. Several
 * numbers share one cause, so the number can't be had back from the message.
 */
#include "fileio/file_error.h"

#include <cerrno>

FileErrorCause FileErrorCauseFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return FileErrorCause::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileErrorCause::TooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileErrorCause::AccessDenied;
    case EBADF:
        return FileErrorCause::InvalidFile;
    case EMLINK:
        return FileErrorCause::DirectoryFull;
    case EIO:
        return FileErrorCause::HardIO;
    case ETXTBSY:
    case EBUSY:
        return FileErrorCause::Sharing;
    case ENOLCK:
    case EDEADLK:
        return FileErrorCause::Locking;
    // A used-up quota (EDQUOT, where the platform has it) and a file over the size limit (EFBIG)
    // read as a full disk too.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

std::string FileErrorMessage(FileErrorCause cause, const std::string& path)
{
    // Stays in place for Generic, which is also where an errno without a case ends, such as
    // ENOMEM.
    const char* text = "An unexpected error occurred while accessing %1.";
    switch (cause) {
    case FileErrorCause::Generic: break;
    case FileErrorCause::NotFound: text = "%1 was not found."; break;
    case FileErrorCause::BadPath: text = "%1 contains an invalid path."; break;
    case FileErrorCause::TooManyOpen: text = "%1 could not be opened because there are too many open files."; break;
    case FileErrorCause::AccessDenied: text = "Access to %1 was denied."; break;
    case FileErrorCause::InvalidFile: text = "An invalid file handle was associated with %1."; break;
    case FileErrorCause::DirectoryFull: text = "%1 could not be created because the directory is full."; break;
    case FileErrorCause::HardIO: text = "A hardware I/O error was reported while accessing %1."; break;
    case FileErrorCause::Sharing: text = "A sharing violation occurred while accessing %1."; break;
    case FileErrorCause::Locking: text = "A locking violation occurred while accessing %1."; break;
    case FileErrorCause::DiskFull: text = "Disk full while accessing %1."; break;
    case FileErrorCause::EndOfFile: text = "An attempt was made to access %1 past its end."; break;
    }
    return WithPath(text, path);
}

std::string FileErrorMessageFromErrno(int err, const std::string& path)
{
    return FileErrorMessage(FileErrorCauseFromErrno(err), path);
}

// The base class is initialised first, so the message is made from path before path is moved into
// m_path.
CFileException::CFileException(int err, std::string path)
    : std::runtime_error(FileErrorMessageFromErrno(err, path)), m_errno(err), m_path(std::move(path))
{
}

std::string WithPath(std::string text, const std::string& path)
{
    // One replacement, not a loop, so a %1 within the path itself stays: "%1 was not found." with
    // "a%1.csv" gives "a%1.csv was not found." Text without the marker comes back unchanged.
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}
