/*
 * Wraps POSIX descriptor calls so that interrupted and partial transfers are carried on to the
 * end. CFdSink reports failure by exception, while ReadFull and CopyAll return it and leave the
 * reason in errno. CopyAll reads through ReadFull but leaves both descriptors open for its caller.
 */
#ifndef _WIN32
#include "fileio/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_error.h"

namespace posixfile {

int CFd::Close()
{
    int rc = 0;
    if (m_fd >= 0)
        rc = ::close(m_fd);
    // Cleared even when close fails, so that a later Close or the destructor does nothing and
    // returns 0 rather than closing a number that may have been reused.
    m_fd = -1;
    return rc;
}

void CFdSink::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(errno, m_path);
        }
        // A write that takes nothing would repeat this loop forever, so it counts as a full disk.
        if (n == 0)
            throw CFileException(ENOSPC, m_path);
        data += n;
        size -= static_cast<std::size_t>(n);
        m_written += static_cast<std::uint64_t>(n);
    }
}

ssize_t ReadFull(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error after some bytes were read still gives -1, and the partial count is lost.
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int OpenForReading(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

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

bool CopyAll(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        // A 100 KiB file comes as 65536 bytes, then 36864, then 0, which ends the copy.
        const ssize_t n = ReadFull(from, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(n)) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n) - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(w);
        }
    }
}

} // namespace posixfile
#endif
