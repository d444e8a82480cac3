// Bounded reading on POSIX systems.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "fileio/bounded_read.h"
#include "fileio/file_error.h"
#include "fileio/posix_file.h"

using namespace posixfile;

namespace {

// The file is larger than allowed.
struct CTooBig {};

std::string NotAFileToOpen(const std::string& path, mode_t mode, EReadAs as)
{
    return WithPath(as == EReadAs::Document ? "Soubor %1 nelze otevřít: není to soubor dokumentu, ale "
                                            : "Soubor %1 nelze přečíst: není to obyčejný soubor, ale ",
                    path) +
           KindOf(mode) + ".";
}

// Reads the rest of a regular file after the first bytes already read, at
// most limit bytes in all.  Throws CFileException, CTooBig or bad_alloc.
SFileBytes ReadRest(int fd, const struct stat& st, std::string_view first, std::size_t limit, const std::string& path)
{
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit)
        throw CTooBig();
    SFileBytes bytes;
    // One byte more than stated, to see the end without growing.
    bytes.Grow(std::max<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), first.size()) + 1);
    if (!first.empty())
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
bool OpenRegularFile(const std::string& path, CFd& file, struct stat& st, std::string& message, EReadAs as)
{
    // A device is not even opened: opening one may act on it (a modem line,
    // a tape).  The check is made again on what was opened.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        message = NotAFileToOpen(path, st.st_mode, as);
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
        message = NotAFileToOpen(path, st.st_mode, as);
        return false;
    }
    return true;
}

} // namespace

SBoundedRead ReadBoundedFile(const std::string& path, std::size_t limit, EReadAs as, std::string_view head)
{
    SBoundedRead r;
    CFd file;
    struct stat st;
    if (!OpenRegularFile(path, file, st, r.message, as)) {
        r.status = SBoundedRead::Status::OpenFailed;
        return r;
    }
    r.status = SBoundedRead::Status::ReadFailed;
    std::string first(head.size(), '\0');
    if (!head.empty()) {
        // The head first: a file that does not begin with it is refused
        // without reading the rest.
        const ssize_t n = ReadFull(file.Get(), first.data(), first.size());
        if (n < 0) {
            r.message = FileErrorMessageFromErrno(errno, path);
            return r;
        }
        first.resize(static_cast<std::size_t>(n));
        if (first != head) {
            r.status = SBoundedRead::Status::HeadDiffers;
            try {
                r.bytes.Grow(first.size() + 1);
            } catch (const std::bad_alloc&) {
                r.status = SBoundedRead::Status::NoMemory;
                return r;
            }
            if (!first.empty())
                std::memcpy(r.bytes.data.get(), first.data(), first.size());
            r.bytes.size = first.size();
            return r;
        }
    }
    try {
        r.bytes = ReadRest(file.Get(), st, first, limit, path);
        r.status = SBoundedRead::Status::Read;
    } catch (const CFileException& e) {
        r.message = e.what();
    } catch (const CTooBig&) {
        r.status = SBoundedRead::Status::TooBig;
    } catch (const std::bad_alloc&) {
        r.status = SBoundedRead::Status::NoMemory;
    }
    return r;
}
#endif // !_WIN32
