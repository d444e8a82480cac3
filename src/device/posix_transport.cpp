// Serial ports on POSIX systems: termios, poll and an eventfd to wake the
// reader.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "device/transport.h"

namespace {

constexpr int kWriteTimeoutMs = 1010; // 10 ms per byte + 1000 ms

// One open port and the eventfd that wakes its reader. Read blocks in one thread while another may
// call Interrupt. No lock guards the descriptors, so the reader has to be out of Read before Close
// is called.
class CPosixTransport final : public ITransport {
public:
    ~CPosixTransport() override { Close(); }

    int Open(const std::string& device) override
    {
        // A second Open would otherwise overwrite m_fd and leak the port already held.
        if (m_fd >= 0)
            return EBUSY;
        // O_NONBLOCK keeps open from waiting for a carrier and lets Write and Read keep their
        // waiting in poll. O_NOCTTY keeps the port from becoming the controlling terminal of the
        // process.
        int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int err = Setup(fd);
        if (err != 0) {
            ::close(fd);
            return err;
        }
        int efd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (efd < 0) {
            // Saved first, because close may change errno.
            err = errno;
            ::close(fd);
            return err;
        }
        // DTR and RTS up; a device without modem lines (a pseudo-terminal)
        // refuses, which is no error.
        int lines = TIOCM_DTR | TIOCM_RTS;
        (void)::ioctl(fd, TIOCMBIS, &lines);
        // Set after every step that can fail, so a failed Open leaves the object closed and ready
        // for another try.
        m_fd = fd;
        m_wake = efd;
        m_lastError = 0;
        return 0;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    int Write(unsigned char byte) override
    {
        if (m_fd < 0)
            return EBADF;
        // One deadline for the whole call: an interrupted or repeated wait does not start the time
        // anew.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
        for (;;) {
            ssize_t n = ::write(m_fd, &byte, 1);
            if (n == 1)
                return 0;
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return errno;
            // Rounded down to whole milliseconds. The test below also keeps a negative number from
            // poll, which would take it as a wait without end.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return ETIMEDOUT;
            pollfd p{m_fd, POLLOUT, 0};
            int r = ::poll(&p, 1, static_cast<int>(left.count()));
            if (r < 0 && errno != EINTR)
                return errno;
            // When POLLOUT is set as well, the next write is tried and reports its own error.
            if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT))
                return EIO;
        }
    }

    EReadResult Read(unsigned char* buffer, std::size_t capacity, std::size_t& got) override
    {
        got = 0;
        for (;;) {
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
            int r = ::poll(p, 2, -1);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                m_lastError = errno;
                return EReadResult::Error;
            }
            // Looked at before the port, so an interrupt wins over waiting data, which stays in
            // the kernel for the next Read. Reading the eventfd sets its counter to zero, so
            // several interrupts end one Read.
            if (p[1].revents & POLLIN) {
                eventfd_t v;
                (void)::eventfd_read(m_wake, &v);
                return EReadResult::Interrupted;
            }
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
                ssize_t n = ::read(m_fd, buffer, capacity);
                if (n > 0) {
                    got = static_cast<std::size_t>(n);
                    return EReadResult::Data;
                }
                // No bytes, or EIO, means that the other side has gone: an adapter pulled out or a
                // pseudo-terminal closed. A read that returns 0 does not set errno, so EIO is
                // recorded for it.
                if (n == 0 || errno == EIO || (p[0].revents & (POLLHUP | POLLNVAL))) {
                    m_lastError = n == 0 ? EIO : errno;
                    return EReadResult::Closed;
                }
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                m_lastError = errno;
                return EReadResult::Error;
            }
        }
    }

    void Interrupt() override
    {
        // The counter keeps the wake-up, so an Interrupt that comes before Read makes that Read
        // return at once.
        if (m_wake >= 0)
            (void)::eventfd_write(m_wake, 1);
    }

    int Close() override
    {
        if (m_fd < 0)
            return EBADF;
        int err = 0;
        // On Linux the descriptor is released even when close reports EINTR; closing again could
        // hit a descriptor that another thread has just opened.
        if (::close(m_fd) != 0 && errno != EINTR)
            err = errno;
        ::close(m_wake);
        m_fd = -1;
        m_wake = -1;
        return err;
    }

    int LastError() const override { return m_lastError; }

private:
    // Returns 0 or an error code, and leaves closing fd to the caller; that close also gives up
    // the lock taken here.
    static int Setup(int fd)
    {
        if (!::isatty(fd))
            return ENOTTY;
        // Unshared: one holder at a time, whoever it is.  The lock also keeps
        // out a second open by a privileged user, whom TIOCEXCL lets through.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? EBUSY : errno;
        (void)::ioctl(fd, TIOCEXCL);
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0)
            return errno;
        ::cfmakeraw(&tio);
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNPAR | IGNBRK | BRKINT);
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        // CLOCAL ignores the carrier line, so an adapter without one is not taken for hung up.
        tio.c_cflag |= CS8 | CREAD | CLOCAL;
        // With VMIN at 1 an empty nonblocking read fails with EAGAIN instead of returning 0, which
        // Read takes for a closed port.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0)
            return errno;
        if (::tcsetattr(fd, TCSANOW, &tio) != 0)
            return errno;
        return 0;
    }

    int m_fd = -1;
    int m_wake = -1;
    // Written by Read and reset by Open; Write and Close return their codes directly.
    int m_lastError = 0;
};

} // namespace

std::unique_ptr<ITransport> CreatePosixTransport()
{
    return std::make_unique<CPosixTransport>();
}
