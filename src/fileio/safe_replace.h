#pragma once
#include <functional>
#include <string>

#include "fileio/byte_sink.h"

// Replacing a file so that it is never left half written: a temporary file
// beside the target is written, flushed to disk and put in its place.

struct SaveResult {
    enum class Status { Saved, FileError, OtherError };
    Status status = Status::Saved;
    std::string message; // for the user unless saved
    std::string notice;  // when saved: something the user should know (a rescue file written)

    bool Ok() const { return status == Status::Saved; }
};

// Writes the file at path: write() gets a sink that throws CFileException on
// failure; other exceptions give OtherError with their what() text.  On
// failure the target is untouched, the temporary file is removed and the
// message says why ("Disk full while accessing %1." ...).
//
// Only a regular file is replaced; a folder, device, FIFO or socket of that
// name is refused and stays.  A symbolic link stays and the file at the end
// of its chain is replaced, or made when the link dangles; a chain that runs
// in a circle is refused.  A file without any write permission bit is not
// replaced, whoever saves.  The new file keeps the owner, group and mode of
// the old one where the process may give them.  When the folder lets no new
// file be made, a writable file is written in place once a copy of its old
// content is safe on the disk under the name fileio/inplace_copy.h gives it
// (put back if the write fails; the copy is removed once the new content is
// on the disk, and left for the next open when the program dies meanwhile).
struct SReplaceOptions {
    // Told the copy's name once the old content is safe in it, before the
    // file is written in place.
    std::function<void(const std::string& copy)> writingInPlace;
    // Asked when a copy that an earlier write in place left is there: true
    // keeps it as the content to go back to (the file's content now is worth
    // less, say it cannot be read), false replaces it with the content now.
    // Without it the copy is replaced.
    std::function<bool(const std::string& earlierCopy)> keepEarlierCopy;
};
SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IByteSink&)>& write,
                               const SReplaceOptions& options = {});

// Removes the temporary files ".NAME.XXXXXXXX.tmp" of a save of the file at
// target that a crash left behind more than a day ago (ours only: by their
// exact pattern, and on POSIX by their owner).
void RemoveStaleTemporaries(const std::string& target);

// Whether a file can be saved at path before anything is asked of anyone: an
// existing one may be written (by its permission bits, also for the
// administrator) and its folder takes a new file.  0 or the errno value.
int CheckReplaceable(const std::string& path);

// Where a save to path goes: a symbolic link is followed to the end of its
// chain (which need not exist).  False, with the message, for a chain that
// runs in a circle or cannot be read.
bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& message);

// Makes a new, empty file at path that nobody else may have made first, for
// the owner only.  0, EEXIST when the name is taken, or another errno value.
int CreateNewFile(const std::string& path);

// Removes a file; errors are ignored.
void RemoveFile(const std::string& path);
