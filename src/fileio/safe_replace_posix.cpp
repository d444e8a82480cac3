// Safe replacement of files on POSIX systems.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "fileio/file_error.h"
#include "fileio/inplace_copy.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/safe_replace.h"

using namespace posixfile;

namespace {

SaveResult Failure(SaveResult::Status status, std::string message)
{
    SaveResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

std::string NotAFileToSave(const std::string& path, mode_t mode)
{
    return WithPath("Do %1 nelze dokument uložit: není to obyčejný soubor, ale ", path) + KindOf(mode) +
           ". Zůstává, jak byl.";
}

// Whether the file may be written.  The permission bits count for everyone:
// a read-only document stays read-only also for the administrator.
bool MayWrite(const std::string& target, const struct stat& st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// The new file takes the owner, group and mode of the file it replaces, as
// far as the process may give them.
void KeepOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

void SyncFolder(const std::string& dir)
{
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

// Writes everything to fd from its start and cuts the file there.
void WriteWhole(int fd, const std::string& path, const std::function<void(IByteSink&)>& write)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        throw CFileException(errno, path);
    CFdSink sink(fd, path);
    write(sink);
    if (::ftruncate(fd, static_cast<off_t>(sink.Written())) != 0 || ::fsync(fd) != 0)
        throw CFileException(errno, path);
}

// Writes the content of fd into a new file that then takes the name place:
// the descriptor stays open for reading it back in copy.
bool WriteCopyAt(int fd, const std::string& place, CFd& copy)
{
    // The user's own folder is made when missing; the temporary folder is
    // taken as it is.
    if (FolderOf(place) == InPlaceCopyFolder() && !MakeOwnFolder(FolderOf(place)))
        return false;
    std::string temp = place + ".XXXXXX";
    const int cfd = ::mkstemp(temp.data());
    if (cfd < 0)
        return false;
    copy.Reset(cfd);
    if (::lseek(fd, 0, SEEK_SET) != 0 || !CopyAll(fd, cfd) || ::fsync(cfd) != 0 ||
        ::rename(temp.c_str(), place.c_str()) != 0) {
        copy.Close();
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(place));
    return true;
}

// The copy of the content of fd that the write in place can go back to,
// safe on the disk: its path in backup, the descriptor open for reading it
// back in copy.  A copy an earlier write left stays when the caller would
// rather go back to it.
bool MakeBackup(int fd, const std::string& target, const SReplaceOptions& options, std::string& backup, CFd& copy)
{
    const std::string earlier = FindInPlaceCopy(target);
    if (!earlier.empty() && options.keepEarlierCopy && options.keepEarlierCopy(earlier)) {
        const int cfd = ::open(earlier.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (cfd >= 0) {
            copy.Reset(cfd);
            backup = earlier;
            return true;
        }
    }
    for (const std::string& place : InPlaceCopyPlaces(target)) {
        if (!WriteCopyAt(fd, place, copy))
            continue;
        if (!earlier.empty() && earlier != place)
            ::unlink(earlier.c_str());
        backup = place;
        return true;
    }
    return false;
}

// The folder lets no new file be made beside a file that may be written:
// the file is written in place, once a copy of its old content is safe on
// the disk under a name the next open finds.  A failed write puts the old
// content back; a write cut short by the end of the program leaves the copy.
SaveResult WriteInPlace(const std::string& path, const std::string& target,
                        const std::function<void(IByteSink&)>& write, const SReplaceOptions& options)
{
    int fd;
    do {
        fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure(SaveResult::Status::FileError, FileErrorMessageFromErrno(errno, path));
    CFd file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Failure(SaveResult::Status::FileError, FileErrorMessageFromErrno(errno, path));
    if (!S_ISREG(st.st_mode))
        return Failure(SaveResult::Status::FileError, NotAFileToSave(path, st.st_mode));

    std::string backup;
    CFd copy;
    if (!MakeBackup(fd, target, options, backup, copy)) {
        return Failure(SaveResult::Status::FileError,
                       WithPath("Soubor %1 nelze uložit: jeho složka nedovoluje vytvořit nový soubor a kopii "
                                "dosavadního obsahu se nepodařilo bezpečně odložit. Soubor zůstává, jak byl.",
                                path));
    }
    if (options.writingInPlace)
        options.writingInPlace(backup);
    SaveResult r;
    try {
        WriteWhole(fd, path, write);
    } catch (const std::exception& e) {
        const bool isFileError = dynamic_cast<const CFileException*>(&e) != nullptr;
        r = Failure(isFileError ? SaveResult::Status::FileError : SaveResult::Status::OtherError, e.what());
        bool restored = false;
        if (::lseek(copy.Get(), 0, SEEK_SET) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && CopyAll(copy.Get(), fd)) {
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            restored = end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
        }
        if (!restored) {
            // The copy is the one safe place of the old content: say where.
            r.status = SaveResult::Status::FileError;
            r.message += " Původní obsah souboru je uložen v " + backup + ".";
            return r;
        }
    }
    ::unlink(backup.c_str());
    return r;
}

} // namespace

bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& message)
{
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                target = at; // made anew (a missing folder shows when it is made)
                return true;
            }
            message = FileErrorMessageFromErrno(errno, path);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        if (hops == 40) {
            message = WithPath("Do %1 nelze dokument uložit: symbolické odkazy vedou v kruhu.", path);
            return false;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            message = FileErrorMessageFromErrno(n < 0 ? errno : ENAMETOOLONG, path);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        at = !link.empty() && link[0] == '/' ? link : FolderOf(at) + "/" + link;
    }
}

SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IByteSink&)>& write,
                               const SReplaceOptions& options)
{
    std::string target, message;
    if (!ResolveSaveTarget(path, target, message))
        return Failure(SaveResult::Status::FileError, message);
    const std::string dir = FolderOf(target);
    const std::string base = NameOf(target);

    // Only a regular file is replaced: a folder, a device or a FIFO stays.
    // A file that may not be written stays too, although its folder would
    // let a new file take its name.
    struct stat old;
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Failure(SaveResult::Status::FileError, NotAFileToSave(path, old.st_mode));
    if (exists && !MayWrite(target, old))
        return Failure(SaveResult::Status::FileError, FileErrorMessageFromErrno(errno, path));

    // The temporary file: created new, with the permissions a new file gets
    // (or those of the file it replaces).
    std::string temp;
    int fd = -1;
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        temp = dir + "/." + base + "." + suffix + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0) {
        const int err = errno;
        if (exists && (err == EACCES || err == EPERM))
            return WriteInPlace(path, target, write, options);
        // ENAMETOOLONG for the temporary name alone would be a puzzle to the
        // user; name the target as the one at fault either way.
        return Failure(SaveResult::Status::FileError, FileErrorMessageFromErrno(err, path));
    }
    CFd file(fd);
    if (exists)
        KeepOwnerAndMode(fd, old);

    try {
        CFdSink sink(fd, path);
        write(sink);
        if (::fsync(fd) != 0)
            throw CFileException(errno, path);
        if (file.Close() != 0)
            throw CFileException(errno, path);
        // The name may have been taken by something else meanwhile.
        struct stat now;
        if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
            ::unlink(temp.c_str());
            return Failure(SaveResult::Status::FileError, NotAFileToSave(path, now.st_mode));
        }
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw CFileException(errno, path);
    } catch (const CFileException& e) {
        file.Close();
        ::unlink(temp.c_str());
        return Failure(SaveResult::Status::FileError, e.what());
    } catch (const std::exception& e) {
        file.Close();
        ::unlink(temp.c_str());
        return Failure(SaveResult::Status::OtherError, e.what());
    }
    // The new name must reach the disk too.
    SyncFolder(dir);
    RemoveStaleTemporaries(target);
    return {};
}

int CheckReplaceable(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (::access(path.c_str(), W_OK) != 0)
            return errno;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
    } else if (errno != ENOENT) {
        return errno;
    }
    std::string probe = FolderOf(path) + "/.jizdopis-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

int CreateNewFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

void RemoveFile(const std::string& path)
{
    ::unlink(path.c_str());
}
#endif // !_WIN32
