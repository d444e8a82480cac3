#include "model/document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <new>
#include <random>

#include "model/document_block.h"
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

const char kMsgUnexpectedFormat[] = "Unexpected file format.";
const char kMsgFailedToOpen[] = "Failed to open document.";
const char kMsgFailedToSave[] = "Failed to save document.";

// The file calls themselves: POSIX here, Windows in file_io_win.cpp.
#ifndef _WIN32
namespace {

class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    int Close()
    {
        int rc = 0;
        if (m_fd >= 0)
            rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd = -1;
};

class CFdSink : public IArchiveSink {
public:
    CFdSink(int fd, const std::string& path) : m_fd(fd), m_path(path) {}
    void Write(const char* data, std::size_t size) override
    {
        while (size > 0) {
            ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw CFileException(errno, m_path);
            }
            if (n == 0)
                throw CFileException(ENOSPC, m_path);
            data += n;
            size -= static_cast<std::size_t>(n);
            m_written += static_cast<std::uint64_t>(n);
        }
    }
    std::uint64_t Written() const { return m_written; }

private:
    int m_fd;
    const std::string& m_path;
    std::uint64_t m_written = 0;
};

// Reads up to size bytes; fewer only at the end of the file.
ssize_t ReadFull(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Opens a file for reading without waiting on it (a FIFO without a writer,
// a terminal) and without making it the controlling terminal.
int OpenForReading(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// What a file that is not a regular file is, in the user's words.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "složka";
    if (S_ISFIFO(mode))
        return "pojmenovaná roura (FIFO)";
    if (S_ISCHR(mode))
        return "znakové zařízení";
    if (S_ISBLK(mode))
        return "blokové zařízení";
    if (S_ISSOCK(mode))
        return "soket";
    if (S_ISLNK(mode))
        return "symbolický odkaz";
    return "zvláštní soubor";
}

std::string Replace(std::string text, const std::string& path)
{
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

std::string NotAFileToOpen(const std::string& path, mode_t mode, bool document)
{
    return Replace(document ? "Soubor %1 nelze otevřít: není to soubor dokumentu, ale "
                            : "Soubor %1 nelze přečíst: není to obyčejný soubor, ale ",
                   path) +
           KindOf(mode) + ".";
}

std::string NotAFileToSave(const std::string& path, mode_t mode)
{
    return Replace("Do %1 nelze dokument uložit: není to obyčejný soubor, ale ", path) + KindOf(mode) +
           ". Zůstává, jak byl.";
}

std::string TooBig(const std::string& path)
{
    char limit[32];
    std::snprintf(limit, sizeof limit, "%zu MB", kMaxDocumentSize >> 20);
    return Replace("Soubor %1 je na dokument příliš velký (větší než ", path) + limit + ").";
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes that every document begins with: the new-class tag, schema 0
// and the class name "CCar".
constexpr char kDocumentHead[] = "\xFF\xFF\x00\x00\x04\x00" "CCar";
constexpr std::size_t kDocumentHeadSize = sizeof kDocumentHead - 1;

} // namespace
#endif // !_WIN32

const std::size_t kMaxDocumentSize = std::size_t(256) << 20;

// --- file errors ------------------------------------------------------------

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
    std::string out(text);
    out.replace(out.find("%1"), 2, path);
    return out;
}

std::string FileErrorMessageFromErrno(int err, const std::string& path)
{
    return FileErrorMessage(FileErrorCauseFromErrno(err), path);
}

CFileException::CFileException(int err, std::string path)
    : std::runtime_error(FileErrorMessageFromErrno(err, path)), m_errno(err), m_path(std::move(path))
{
}

// --- loading ----------------------------------------------------------------

LoadResult LoadDocumentFromBytes(std::string_view bytes)
{
    LoadResult r;
    if (bytes.empty()) {
        r.status = LoadResult::Status::Empty;
        return r;
    }
    try {
        CArchive ar(bytes.data(), bytes.size());
        r.car = ar.ReadCar();
        r.status = LoadResult::Status::Loaded;
    } catch (const CArchiveException&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgUnexpectedFormat;
    } catch (const std::bad_alloc&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgFailedToOpen;
    }
    return r;
}

LoadResult WithBlockSource(LoadResult r, const std::string& path)
{
    if (r.car && r.car->m_block.damage.Any()) {
        r.car->m_block.damage.source = path;
        r.car->m_block.damage.plannedRescue = RescueFileName(path);
    }
    return r;
}

#ifndef _WIN32
namespace {

// The file is larger than allowed.
struct CTooBig {};

// The bytes of a file, in a block that is not cleared before they are read
// into it.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    void Grow(std::size_t to)
    {
        std::unique_ptr<char[]> bigger(new char[to]);
        if (size > 0)
            std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = to;
    }
};

// Reads the rest of a regular file after the first bytes already read, at
// most limit bytes in all.  Throws CFileException, CTooBig or bad_alloc.
FileBytes ReadRest(int fd, const struct stat& st, std::string_view first, std::size_t limit, const std::string& path)
{
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit)
        throw CTooBig();
    FileBytes bytes;
    // One byte more than stated, to see the end without growing.
    bytes.Grow(std::max<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), first.size()) + 1);
    std::memcpy(bytes.data.get(), first.data(), first.size());
    bytes.size = first.size();
    for (;;) {
        if (bytes.size == bytes.capacity) {
            // Past the stated size: a file still growing, or one that states
            // no size (as some system files do).
            if (bytes.size > limit)
                throw CTooBig();
            bytes.Grow(std::min(limit + 1, std::max<std::size_t>(64 * 1024, 2 * bytes.capacity)));
        }
        const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(errno, path);
        }
        if (n == 0)
            break;
        bytes.size += static_cast<std::size_t>(n);
    }
    if (bytes.size > limit)
        throw CTooBig();
    return bytes;
}

// Opens a file for reading and makes sure it is a regular file; the message
// says why not.
bool OpenRegularFile(const std::string& path, CFd& file, struct stat& st, std::string& message, bool document)
{
    // A device is not even opened: opening one may act on it (a modem line,
    // a tape).  The check is made again on what was opened.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        message = NotAFileToOpen(path, st.st_mode, document);
        return false;
    }
    const int fd = OpenForReading(path);
    if (fd < 0) {
        message = FileErrorMessageFromErrno(errno, path);
        return false;
    }
    file.Reset(fd);
    if (::fstat(fd, &st) != 0) {
        message = FileErrorMessageFromErrno(errno, path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        message = NotAFileToOpen(path, st.st_mode, document);
        return false;
    }
    return true;
}

} // namespace

LoadResult LoadDocument(const std::string& path)
{
    LoadResult r;
    CFd file;
    struct stat st;
    if (!OpenRegularFile(path, file, st, r.message, true)) {
        r.status = LoadResult::Status::OpenFailed;
        return r;
    }
    r.status = LoadResult::Status::ReadFailed;
    // The head first: a file that does not begin as every document does is
    // refused without reading the rest.
    char head[kDocumentHeadSize];
    const ssize_t n = ReadFull(file.Get(), head, sizeof head);
    if (n < 0) {
        r.message = FileErrorMessageFromErrno(errno, path);
        return r;
    }
    const std::string_view first(head, static_cast<std::size_t>(n));
    if (n < static_cast<ssize_t>(sizeof head) || std::memcmp(head, kDocumentHead, sizeof head) != 0)
        return LoadDocumentFromBytes(first); // empty, or not a document
    FileBytes bytes;
    try {
        bytes = ReadRest(file.Get(), st, first, kMaxDocumentSize, path);
    } catch (const CFileException& e) {
        r.message = e.what();
        return r;
    } catch (const CTooBig&) {
        r.message = TooBig(path);
        return r;
    } catch (const std::bad_alloc&) {
        r.message = kMsgFailedToOpen;
        return r;
    }
    file.Close();
    return WithBlockSource(LoadDocumentFromBytes(std::string_view(bytes.data.get(), bytes.size)), path);
}

bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string& message)
{
    CFd file;
    struct stat st;
    if (!OpenRegularFile(path, file, st, message, false))
        return false;
    try {
        FileBytes bytes = ReadRest(file.Get(), st, std::string_view(), limit, path);
        out.assign(bytes.data.get(), bytes.size);
    } catch (const CFileException& e) {
        message = e.what();
        return false;
    } catch (const CTooBig&) {
        char size[32];
        std::snprintf(size, sizeof size, "%zu", limit);
        message = Replace("Soubor %1 je příliš velký (víc než ", path) + size + " B).";
        return false;
    } catch (const std::bad_alloc&) {
        message = Replace("Na čtení souboru %1 není dost paměti.", path);
        return false;
    }
    return true;
}

// --- saving -----------------------------------------------------------------

#endif // !_WIN32

namespace {
std::size_t TextSize(const std::string& s)
{
    return s.size() + (s.size() < 0xFF ? 1 : s.size() < 0xFFFE ? 3 : 7);
}
} // namespace

std::string DocumentBytes(const CCar& car)
{
    // The exact size, so that the bytes are written once into one block.
    std::size_t size = 10 + 16 + TextSize(car.m_plate) + 4;
    for (const auto& j : car.m_journeys)
        size += 2 + 1 + TextSize(j->m_destination) + TextSize(j->m_driver) + 12;
    if (!car.m_journeys.IsEmpty())
        size += 12; // the first journey's class record instead of a tag
    std::string out;
    out.reserve(size);
    CStringSink sink(out);
    CArchive ar(sink);
    ar.WriteObject(car);
    ar.Flush();
    return out;
}

// The file calls themselves: POSIX here, Windows in file_io_win.cpp.
#ifndef _WIN32
namespace {

SaveResult Failure(SaveResult::Status status, std::string message)
{
    SaveResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// Where a save to path goes.  A symbolic link is followed to the end of its
// chain, so that the file it names is replaced (or made) and the link stays;
// a chain that runs in a circle is refused.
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
            message = Replace("Do %1 nelze dokument uložit: symbolické odkazy vedou v kruhu.", path);
            return false;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            message = FileErrorMessageFromErrno(n < 0 ? errno : ENAMETOOLONG, path);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        at = !link.empty() && link[0] == '/' ? link : DirectoryOf(at) + "/" + link;
    }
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
void WriteWhole(int fd, const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        throw CFileException(errno, path);
    CFdSink sink(fd, path);
    write(sink);
    if (::ftruncate(fd, static_cast<off_t>(sink.Written())) != 0 || ::fsync(fd) != 0)
        throw CFileException(errno, path);
}

// A copy of a file's content in the temporary folder; its path in backup.
bool MakeBackup(const std::string& content, std::string& backup)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/jizdopis-puvodni-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    CFd file(fd);
    try {
        CFdSink sink(fd, name);
        sink.Write(content.data(), content.size());
    } catch (const CFileException&) {
        file.Close();
        ::unlink(name.c_str());
        return false;
    }
    if (::fsync(fd) != 0 || file.Close() != 0) {
        ::unlink(name.c_str());
        return false;
    }
    backup = name;
    return true;
}

// The folder lets no new file be made beside a file that may be written:
// the file is written in place, once a copy of its old content is safe in
// the temporary folder.  A failed write puts the old content back.
SaveResult WriteInPlace(const std::string& path, const std::string& target,
                        const std::function<void(IArchiveSink&)>& write)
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

    std::string old;
    std::string backup;
    bool haveOld = false;
    try {
        FileBytes bytes = ReadRest(fd, st, std::string_view(), kMaxDocumentSize, path);
        old.assign(bytes.data.get(), bytes.size);
        haveOld = true;
    } catch (...) {
    }
    if (!haveOld || !MakeBackup(old, backup)) {
        return Failure(SaveResult::Status::FileError,
                       Replace("Soubor %1 nelze uložit: jeho složka nedovoluje vytvořit nový soubor a kopii "
                               "dosavadního obsahu se nepodařilo bezpečně odložit. Soubor zůstává, jak byl.",
                               path));
    }
    SaveResult r;
    try {
        WriteWhole(fd, path, write);
    } catch (const std::exception& e) {
        const bool isFileError = dynamic_cast<const CFileException*>(&e) != nullptr;
        r = Failure(isFileError ? SaveResult::Status::FileError : SaveResult::Status::OtherError, e.what());
        bool restored = false;
        try {
            WriteWhole(fd, path, [&old](IArchiveSink& sink) { sink.Write(old.data(), old.size()); });
            restored = true;
        } catch (const std::exception&) {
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

SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    std::string target, message;
    if (!ResolveSaveTarget(path, target, message))
        return Failure(SaveResult::Status::FileError, message);
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseNameOf(target);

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
            return WriteInPlace(path, target, write);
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
    return {};
}

SaveResult WriteOutputFile(const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return WriteFileAtomically(path, write);

    // A device or a FIFO is written as it is.  A FIFO nobody reads is given
    // two seconds to find its reader, not forever.
    int fd = -1;
    for (int attempt = 0; attempt < 20; ++attempt) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || (errno != ENXIO && errno != EINTR))
            break;
        ::usleep(100 * 1000);
    }
    if (fd < 0) {
        if (errno == ENXIO)
            return Failure(SaveResult::Status::FileError, Replace("Z roury %1 nikdo nečte.", path));
        return Failure(SaveResult::Status::FileError, FileErrorMessageFromErrno(errno, path));
    }
    CFd file(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    try {
        CFdSink sink(fd, path);
        write(sink);
        if (file.Close() != 0)
            throw CFileException(errno, path);
    } catch (const CFileException& e) {
        return Failure(SaveResult::Status::FileError, e.what());
    } catch (const std::exception& e) {
        return Failure(SaveResult::Status::OtherError, e.what());
    }
    return {};
}

FileStamp StampOfFile(const std::string& path)
{
    FileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

bool SameFile(const std::string& a, const std::string& b)
{
    const FileStamp sa = StampOfFile(a), sb = StampOfFile(b);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

#endif // !_WIN32

SaveResult SaveDocument(const std::string& path, const CCar& car)
{
    // Data after the journeys that could not be read goes to a file of its
    // own before the file that holds it is replaced.
    std::string notice, message;
    if (!RescueUnreadBlock(path, car, message, notice)) {
        SaveResult failed;
        failed.status = SaveResult::Status::FileError;
        failed.message = message;
        return failed;
    }
    SaveResult r = WriteFileAtomically(path, [&car](IArchiveSink& sink) {
        CArchive ar(sink);
        ar.WriteObject(car);
        ar.Flush();
    });
    if (r.status == SaveResult::Status::OtherError)
        r.message = kMsgFailedToSave;
    if (r.Ok())
        r.notice = notice;
    return r;
}
