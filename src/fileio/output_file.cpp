/*
 * Opens a command's output early and fills it later, by one of two routes. On POSIX, Open keeps a
 * descriptor for a character device or FIFO, and Write sends the content straight to it. For other
 * paths m_fd stays -1 and Write hands over to WriteFileAtomically.
 */
#include "fileio/output_file.h"

#include <cerrno>

#include "fileio/file_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/posix_file.h"

bool COutputFile::Open(const std::string& path, std::string& message)
{
    m_path = path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return true;

    // A device or a FIFO is written as it is.  A FIFO nobody reads is given
    // two seconds to find its reader, not forever.
    int fd = -1;
    // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO while it has no reader. Twenty
    // tries with 100 ms pauses make the two seconds.
    for (int attempt = 0; attempt < 20; ++attempt) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || (errno != ENXIO && errno != EINTR))
            break;
        ::usleep(100 * 1000);
    }
    if (fd < 0) {
        message = errno == ENXIO ? WithPath("Z roury %1 nikdo nečte.", path) : FileErrorMessageFromErrno(errno, path);
        return false;
    }
    // Back to blocking mode: otherwise a full pipe would fail a write with EAGAIN instead of
    // waiting for the reader.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    return true;
}

COutputFile::~COutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SaveResult COutputFile::Write(const std::function<void(IByteSink&)>& write)
{
    if (m_fd < 0)
        return WriteFileAtomically(m_path, write);
    posixfile::CFd file(m_fd);
    // The local CFd owns the descriptor now, so the destructor must not close it a second time.
    m_fd = -1;
    SaveResult r;
    try {
        posixfile::CFdSink sink(file.Get(), m_path);
        write(sink);
        // Closed explicitly because CFd's destructor would drop an error that close reports.
        if (file.Close() != 0)
            throw CFileException(errno, m_path);
    } catch (const CFileException& e) {
        r.status = SaveResult::Status::FileError;
        r.message = e.what();
    } catch (const std::exception& e) {
        r.status = SaveResult::Status::OtherError;
        r.message = e.what();
    }
    return r;
}

#else

bool COutputFile::Open(const std::string& path, std::string&)
{
    m_path = path;
    return true;
}

COutputFile::~COutputFile() = default;

SaveResult COutputFile::Write(const std::function<void(IByteSink&)>& write)
{
    return WriteFileAtomically(m_path, write);
}

#endif

SaveResult WriteOutputFile(const std::string& path, const std::function<void(IByteSink&)>& write)
{
    COutputFile file;
    SaveResult r;
    if (!file.Open(path, r.message)) {
        r.status = SaveResult::Status::FileError;
        return r;
    }
    return file.Write(write);
}
