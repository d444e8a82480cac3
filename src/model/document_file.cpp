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

// No document comes near this size; larger files (or endless devices) are
// refused as if memory had run out.
constexpr std::size_t kMaxRead = std::size_t(1) << 31;

class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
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
        }
    }

private:
    int m_fd;
    const std::string& m_path;
};

// The bytes of a whole file, in a block that is not cleared before the
// file's bytes are read into it.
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

// Reads the whole file into memory.  Throws CFileException, or bad_alloc
// for a file beyond any document's size.
FileBytes ReadAll(int fd, const struct stat& st, const std::string& path)
{
    FileBytes bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<std::uint64_t>(st.st_size) > kMaxRead)
            throw std::bad_alloc();
        // One byte more than stated, to see the end without growing.
        bytes.Grow(static_cast<std::size_t>(st.st_size) + 1);
    }
    for (;;) {
        if (bytes.size == bytes.capacity) {
            // Past the stated size (a pipe, a device, a file still growing).
            if (bytes.capacity >= kMaxRead)
                throw std::bad_alloc();
            bytes.Grow(std::min(kMaxRead, std::max<std::size_t>(64 * 1024, 2 * bytes.capacity)));
        }
        ssize_t n = ::read(fd, bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(errno, path);
        }
        if (n == 0)
            return bytes;
        bytes.size += static_cast<std::size_t>(n);
    }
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

// Where the save really goes: a symbolic link is followed, so that the file
// it names is replaced and the link stays.
std::string SaveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real) {
            std::string r(real);
            std::free(real);
            return r;
        }
    }
    return path;
}

} // namespace
#endif // !_WIN32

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

#ifndef _WIN32
LoadResult LoadDocument(const std::string& path)
{
    LoadResult r;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        r.status = LoadResult::Status::OpenFailed;
        r.message = FileErrorMessageFromErrno(errno, path);
        return r;
    }
    CFd file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        r.status = LoadResult::Status::OpenFailed;
        r.message = FileErrorMessageFromErrno(S_ISDIR(st.st_mode) ? EISDIR : errno, path);
        return r;
    }
    FileBytes bytes;
    try {
        bytes = ReadAll(fd, st, path);
    } catch (const CFileException& e) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = e.what();
        return r;
    } catch (const std::bad_alloc&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgFailedToOpen;
        return r;
    }
    file.Close();
    return LoadDocumentFromBytes(std::string_view(bytes.data.get(), bytes.size));
}
#endif // !_WIN32

// --- saving -----------------------------------------------------------------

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

#ifndef _WIN32
SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    SaveResult r;
    const std::string target = SaveTarget(path);
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseNameOf(target);

    // A file that may not be written stays as it is, although its folder
    // would let a new file take its name.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
        r.status = SaveResult::Status::FileError;
        r.message = FileErrorMessageFromErrno(errno, path);
        return r;
    }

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
        int err = errno;
        // ENAMETOOLONG for the temporary name alone would be a puzzle to the
        // user; name the target as the one at fault either way.
        r.status = SaveResult::Status::FileError;
        r.message = FileErrorMessageFromErrno(err, path);
        return r;
    }
    CFd file(fd);
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);

    try {
        CFdSink sink(fd, path);
        write(sink);
        if (::fsync(fd) != 0)
            throw CFileException(errno, path);
        if (file.Close() != 0)
            throw CFileException(errno, path);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw CFileException(errno, path);
    } catch (const CFileException& e) {
        file.Close();
        ::unlink(temp.c_str());
        r.status = SaveResult::Status::FileError;
        r.message = e.what();
        return r;
    } catch (const std::exception& e) {
        file.Close();
        ::unlink(temp.c_str());
        r.status = SaveResult::Status::OtherError;
        r.message = e.what();
        return r;
    }
    // The new name must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return r;
}
#endif // !_WIN32

SaveResult SaveDocument(const std::string& path, const CCar& car)
{
    SaveResult r = WriteFileAtomically(path, [&car](IArchiveSink& sink) {
        CArchive ar(sink);
        ar.WriteObject(car);
        ar.Flush();
    });
    if (r.status == SaveResult::Status::OtherError)
        r.message = kMsgFailedToSave;
    return r;
}
