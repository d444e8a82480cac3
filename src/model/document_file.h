#pragma once
#include <cstddef>
#include <cstdint>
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

// No document comes near this size (a million journeys take some 35 MB);
// a larger file is refused before it is read.
extern const std::size_t kMaxDocumentSize;

// Reads a document file into a new car.  Only a regular file is read: a
// folder, a FIFO or a device is refused at once, as is a file that does not
// begin as a document or is larger than kMaxDocumentSize.
LoadResult LoadDocument(const std::string& path);
// The same from bytes in memory (Loaded, Empty or ReadFailed).
LoadResult LoadDocumentFromBytes(std::string_view bytes);
// A car read from the file at path remembers it as the source of a damaged
// block (which a save over that file first puts in a rescue file).
LoadResult WithBlockSource(LoadResult r, const std::string& path);

// The file's bytes for a car.
std::string DocumentBytes(const CCar& car);

struct SaveResult {
    enum class Status { Saved, FileError, OtherError };
    Status status = Status::Saved;
    std::string message; // for the user unless saved
    std::string notice;  // when saved: something the user should know (a rescue file written)

    bool Ok() const { return status == Status::Saved; }
};

// Saves the car: unread data of a damaged block read from this same file
// goes to a rescue file first (model/document_block.h; notice names it, and
// the save fails when it cannot be kept).  Then a temporary file beside the target is written, flushed to
// disk and renamed over the target.  On failure the target is untouched, the
// temporary file is removed and the message says why ("Disk full while
// accessing %1.", "Failed to save document." ...).
//
// Only a regular file is replaced; a folder, device, FIFO or socket of that
// name is refused and stays.  A symbolic link stays and the file at the end
// of its chain is replaced, or made when the link dangles; a chain that runs
// in a circle is refused.  A file without any write permission bit is not
// replaced, whoever saves.  The new file keeps the owner, group and mode of
// the old one where the process may give them.  When the folder lets no new
// file be made, a writable file is written in place once a copy of its old
// content is safe in the temporary folder (put back if the write fails).
SaveResult SaveDocument(const std::string& path, const CCar& car);

// The same for any content: write() gets a sink that throws CFileException
// on failure.  Other exceptions give OtherError with their what() text.
SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IArchiveSink&)>& write);

// An output file of the command-line tool: a character device or a FIFO is
// written directly (a FIFO that finds no reader within two seconds is an
// error); anything else as WriteFileAtomically.
SaveResult WriteOutputFile(const std::string& path, const std::function<void(IArchiveSink&)>& write);

// Reads a whole regular file of at most limit bytes; anything else (a FIFO, a
// device, a larger file) is refused at once, with the reason in message.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string& message);

// What tells whether a file changed on disk: which file a name stands for
// (links followed), its size and its time of last change.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970

    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);

// Whether two names stand for the same existing file.
bool SameFile(const std::string& a, const std::string& b);
