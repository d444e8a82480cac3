#include "fileio/output_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_error.h"
#include "fileio/posix_file.h"

SaveResult WriteOutputFile(const std::string& path, const std::function<void(IByteSink&)>& write)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return WriteFileAtomically(path, write);

    SaveResult r;
    r.status = SaveResult::Status::FileError;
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
        r.message = errno == ENXIO ? WithPath("Z roury %1 nikdo nečte.", path) : FileErrorMessageFromErrno(errno, path);
        return r;
    }
    posixfile::CFd file(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    try {
        posixfile::CFdSink sink(fd, path);
        write(sink);
        if (file.Close() != 0)
            throw CFileException(errno, path);
    } catch (const CFileException& e) {
        r.message = e.what();
        return r;
    } catch (const std::exception& e) {
        r.status = SaveResult::Status::OtherError;
        r.message = e.what();
        return r;
    }
    return {};
}

#else

SaveResult WriteOutputFile(const std::string& path, const std::function<void(IByteSink&)>& write)
{
    return WriteFileAtomically(path, write);
}

#endif
