// Serial ports on Windows: a COM port opened unshared for overlapped I/O,
// the unit's line settings in its DCB, and a reader that waits for a comm
// event or for the stop event, whichever comes first, and then reads what
// the driver holds.
#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <chrono>

#include "device/transport.h"
#include "fileio/win32_util.h"

namespace {

constexpr DWORD kWriteTimeoutMs = 1010; // 10 ms per byte + 1000 ms
// What the reader waits for.
constexpr DWORD kEvents = EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_ERR;
// After so many wakes in a row that came at once, the reader pauses
// kQuietPollMs before each further look at the port.
constexpr int kQuickWakes = 3;
constexpr DWORD kQuietPollMs = 15;

// "COM7" and the like become "\\.\COM7", which also reaches COM10 and up;
// a name that already starts with "\\" is the system's own.
std::wstring DeviceName(const std::string& device)
{
    if (device.rfind("\\\\", 0) == 0)
        return win32::Widen(device);
    return win32::Widen("\\\\.\\" + device);
}

class CWin32Transport final : public ITransport {
public:
    ~CWin32Transport() override { Close(); }

    int Open(const std::string& device) override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            return EBUSY;
        const std::wstring name = DeviceName(device);
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = ::GetLastError();
            // A port that another program holds answers "access denied".
            if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION)
                return EBUSY;
            return win32::ErrnoFromError(err);
        }
        // The driver keeps a port to one holder; Wine's ports on a
        // pseudo-terminal do not, so the program's own instances also
        // keep out of each other through a named mutex per port.
        std::wstring lockName = L"Local\\Jizdopis.Port.";
        for (wchar_t c : name.substr(name.rfind(L'\\') + 1))
            lockName.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c);
        HANDLE lock = ::CreateMutexW(nullptr, FALSE, lockName.c_str());
        if (!lock || ::GetLastError() == ERROR_ALREADY_EXISTS) {
            if (lock)
                ::CloseHandle(lock);
            ::CloseHandle(h);
            return EBUSY;
        }
        int err = Setup(h);
        HANDLE readEvent = err ? nullptr : ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE writeEvent = err ? nullptr : ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE stopEvent = err ? nullptr : ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE waitEvent = err ? nullptr : ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!err && (!readEvent || !writeEvent || !stopEvent || !waitEvent))
            err = win32::ErrnoFromError(::GetLastError());
        if (err) {
            for (HANDLE e : {readEvent, writeEvent, stopEvent, waitEvent})
                if (e)
                    ::CloseHandle(e);
            ::CloseHandle(h);
            ::CloseHandle(lock);
            return err;
        }
        // DTR and RTS up; a line without modem lines refuses, which is no
        // error.
        (void)::EscapeCommFunction(h, SETDTR);
        (void)::EscapeCommFunction(h, SETRTS);
        m_port = h;
        m_lock = lock;
        m_readEvent = readEvent;
        m_writeEvent = writeEvent;
        m_stopEvent = stopEvent;
        m_waitEvent = waitEvent;
        m_mask = kEvents;
        m_lastError = 0;
        return 0;
    }

    bool IsOpen() const override { return m_port != INVALID_HANDLE_VALUE; }

    int Write(unsigned char byte) override
    {
        if (m_port == INVALID_HANDLE_VALUE)
            return EBADF;
        OVERLAPPED ov{};
        ov.hEvent = m_writeEvent;
        ::ResetEvent(m_writeEvent);
        DWORD done = 0;
        if (!::WriteFile(m_port, &byte, 1, &done, &ov)) {
            DWORD err = ::GetLastError();
            if (err != ERROR_IO_PENDING)
                return win32::ErrnoFromError(err);
            if (::WaitForSingleObject(m_writeEvent, kWriteTimeoutMs) != WAIT_OBJECT_0) {
                ::CancelIoEx(m_port, &ov);
                ::GetOverlappedResult(m_port, &ov, &done, TRUE);
                return done == 1 ? 0 : ETIMEDOUT;
            }
            // TRUE for the same reason as the reader's wait: the event may
            // come before the result reads as complete.
            if (!::GetOverlappedResult(m_port, &ov, &done, TRUE))
                return win32::ErrnoFromError(::GetLastError());
        }
        return done == 1 ? 0 : ETIMEDOUT;
    }

    EReadResult Read(unsigned char* buffer, std::size_t capacity, std::size_t& got) override
    {
        got = 0;
        if (m_port == INVALID_HANDLE_VALUE) {
            m_lastError = EBADF;
            return EReadResult::Error;
        }
        int emptyWakes = 0;
        for (;;) {
            // What has come is read at once (the read timeouts make ReadFile
            // return what the driver holds); only an empty port is waited on.
            DWORD errors = 0;
            COMSTAT stat{};
            if (!::ClearCommError(m_port, &errors, &stat))
                return Lost(::GetLastError());
            if (stat.cbInQue > 0) {
                DWORD want = stat.cbInQue < capacity ? stat.cbInQue : static_cast<DWORD>(capacity);
                DWORD n = 0;
                OVERLAPPED ov{};
                ov.hEvent = m_readEvent;
                ::ResetEvent(m_readEvent);
                if (!::ReadFile(m_port, buffer, want, &n, &ov)) {
                    DWORD err = ::GetLastError();
                    if (err != ERROR_IO_PENDING || !::GetOverlappedResult(m_port, &ov, &n, TRUE))
                        return Lost(::GetLastError());
                }
                if (n > 0) {
                    got = n;
                    return EReadResult::Data;
                }
            }
            if (::WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0)
                return EReadResult::Interrupted;

            // Wait for a received byte, a change of the modem lines or the
            // stop event.
            m_waitMask = 0;
            ::ResetEvent(m_waitEvent);
            m_waitOv = OVERLAPPED{};
            m_waitOv.hEvent = m_waitEvent;
            const auto began = std::chrono::steady_clock::now();
            DWORD waitError = ERROR_SUCCESS;
            if (!::WaitCommEvent(m_port, &m_waitMask, &m_waitOv)) {
                waitError = ::GetLastError();
                if (waitError == ERROR_IO_PENDING) {
                    HANDLE wait[2] = {m_stopEvent, m_waitEvent};
                    DWORD w = ::WaitForMultipleObjects(2, wait, FALSE, INFINITE);
                    if (w != WAIT_OBJECT_0 + 1) {
                        // Stop: the wait is called off (setting the mask
                        // ends it too) before the port may be closed.
                        ::CancelIoEx(m_port, &m_waitOv);
                        ::SetCommMask(m_port, m_mask);
                        ::WaitForSingleObject(m_waitEvent, 1000);
                        return EReadResult::Interrupted;
                    }
                    // The event has fired, so the wait is over; the result
                    // is still taken waiting (TRUE): Wine's wait can end and
                    // set the event before the call that began it has
                    // returned, and then still reads as pending for a moment
                    // (ERROR_IO_INCOMPLETE), which is no failed port.
                    DWORD unused = 0;
                    waitError = ::GetOverlappedResult(m_port, &m_waitOv, &unused, TRUE) ? ERROR_SUCCESS
                                                                                        : ::GetLastError();
                }
            }
            if ((waitError == ERROR_NOT_SUPPORTED || waitError == ERROR_INVALID_FUNCTION) && m_mask != EV_RXCHAR) {
                // A line without modem lines (Wine's ports on a
                // pseudo-terminal) can still report received bytes.
                m_mask = EV_RXCHAR;
                if (!::SetCommMask(m_port, m_mask))
                    return Lost(::GetLastError());
                continue;
            }
            // An aborted wait (the mask was set anew) is only a wake.
            if (waitError != ERROR_SUCCESS && waitError != ERROR_OPERATION_ABORTED)
                return Lost(waitError);
            // Some drivers (Wine's on a pseudo-terminal among them) end the
            // wait at once while nothing has come; the reader then looks
            // again only after a pause, so that it never spins.  A port that
            // has gone away fails ClearCommError or the wait itself.
            if (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(5)) {
                if (++emptyWakes >= kQuickWakes &&
                    ::WaitForSingleObject(m_stopEvent, kQuietPollMs) == WAIT_OBJECT_0)
                    return EReadResult::Interrupted;
            } else {
                emptyWakes = 0;
            }
        }
    }

    void Interrupt() override
    {
        if (m_stopEvent)
            ::SetEvent(m_stopEvent);
    }

    int Close() override
    {
        if (m_port == INVALID_HANDLE_VALUE)
            return EBADF;
        int err = 0;
        if (!::CloseHandle(m_port))
            err = win32::ErrnoFromError(::GetLastError());
        for (HANDLE* e : {&m_readEvent, &m_writeEvent, &m_stopEvent, &m_waitEvent, &m_lock}) {
            if (*e)
                ::CloseHandle(*e);
            *e = nullptr;
        }
        m_port = INVALID_HANDLE_VALUE;
        return err;
    }

    int LastError() const override { return m_lastError; }

private:
    static int Setup(HANDLE h)
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(h, &dcb))
            return ENOTTY; // not a serial port
        dcb.BaudRate = CBR_9600;
        dcb.fBinary = TRUE;
        dcb.fParity = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fAbortOnError = FALSE;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        if (!::SetCommState(h, &dcb))
            return win32::ErrnoFromError(::GetLastError());
        // A read returns at once with what has come; a write of n bytes may
        // take 10 n + 1000 ms.
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = MAXDWORD;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = 0;
        t.WriteTotalTimeoutMultiplier = 10;
        t.WriteTotalTimeoutConstant = 1000;
        if (!::SetCommTimeouts(h, &t))
            return win32::ErrnoFromError(::GetLastError());
        if (!::SetCommMask(h, kEvents))
            return win32::ErrnoFromError(::GetLastError());
        (void)::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
        return 0;
    }

    EReadResult Lost(DWORD err)
    {
        // A pulled adapter or a hung-up line ends the reader; the error
        // code is kept for the owner.
        m_lastError = win32::ErrnoFromError(err);
        if (m_lastError == 0 || m_lastError == EBADF || m_lastError == EINTR)
            m_lastError = EIO;
        return EReadResult::Closed;
    }

    HANDLE m_port = INVALID_HANDLE_VALUE;
    HANDLE m_readEvent = nullptr;
    HANDLE m_writeEvent = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_waitEvent = nullptr;
    HANDLE m_lock = nullptr;
    // The reader's pending wait; it lives here so that it outlasts a wait
    // that the system ends late.
    OVERLAPPED m_waitOv{};
    DWORD m_waitMask = 0;
    DWORD m_mask = kEvents;
    int m_lastError = 0;
};

} // namespace

std::unique_ptr<ITransport> CreateWin32Transport()
{
    return std::make_unique<CWin32Transport>();
}
#endif
