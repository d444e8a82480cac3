#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/archive.h"
#include "model/car.h"

// Opening and saving document files: the car as an archive stream, the
// messages the user sees, and saves that never leave a half-written file in
// place of a good one.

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

extern const char kMsgUnexpectedFormat[]; // "Unexpected file format."
extern const char kMsgFailedToOpen[];     // "Failed to open document."
extern const char kMsgFailedToSave[];     // "Failed to save document."

struct LoadResult {
    enum class Status {
        Loaded,     // car holds the car read
        Empty,      // a zero-length file: nothing read, no car
        OpenFailed, // the file could not be opened; the document stays as it was
        ReadFailed, // reading began and failed; the document starts over
    };
    Status status = Status::ReadFailed;
    std::unique_ptr<CCar> car;
    std::string message; // for the user when the status is a failure

    bool Failed() const { return status == Status::OpenFailed || status == Status::ReadFailed; }
};

// Reads a document file into a new car.
LoadResult LoadDocument(const std::string& path);
// The same from bytes in memory (Loaded, Empty or ReadFailed).
LoadResult LoadDocumentFromBytes(std::string_view bytes);

// The file's bytes for a car.
std::string DocumentBytes(const CCar& car);

struct SaveResult {
    enum class Status { Saved, FileError, OtherError };
    Status status = Status::Saved;
    std::string message; // for the user unless saved

    bool Ok() const { return status == Status::Saved; }
};

// Saves the car: a temporary file beside the target is written, flushed to
// disk and renamed over the target.  On failure the target is untouched, the
// temporary file is removed and the message says why ("Disk full while
// accessing %1.", "Failed to save document." ...).
SaveResult SaveDocument(const std::string& path, const CCar& car);

// The same for any content: write() gets a sink that throws CFileException
// on failure.  Other exceptions give OtherError with their what() text.
SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IArchiveSink&)>& write);
