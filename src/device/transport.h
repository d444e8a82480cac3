#pragma once
#include <cstddef>
#include <memory>
#include <string>

// The byte pipe under the serial link: one open port.  The POSIX backend
// drives a terminal device through termios; another system adds its own.
class ITransport {
public:
    enum class EReadResult {
        Data,        // got > 0 bytes were read
        Interrupted, // Interrupt() was called
        Closed,      // the port went away (hang-up, device unplugged)
        Error,       // reading failed for good; error() names the cause
    };

    virtual ~ITransport() = default;

    // Opens the device unshared with the unit's line settings (9600 8N1, raw,
    // no flow control) and raises DTR and RTS.  0 on success, otherwise the
    // system error code; nothing stays open on failure.
    virtual int Open(const std::string& device) = 0;
    virtual bool IsOpen() const = 0;
    // Sends one byte; gives up after the write timeout (1010 ms).  0 or the
    // system error code.
    virtual int Write(unsigned char byte) = 0;
    // Blocks until bytes have arrived, the port has gone, or Interrupt() was
    // called (also when called before Read began).  Never spins.
    virtual EReadResult Read(unsigned char* buffer, std::size_t capacity, std::size_t& got) = 0;
    // Wakes a Read blocked in another thread.  Safe from any thread while
    // the port is open.
    virtual void Interrupt() = 0;
    // Closes the port; 0 or the system error code.
    virtual int Close() = 0;
    // The system error code of the last failed Read.
    virtual int LastError() const = 0;
};

// The termios backend.
std::unique_ptr<ITransport> CreatePosixTransport();
// The Windows backend (COM ports through the Win32 serial calls).
std::unique_ptr<ITransport> CreateWin32Transport();

// The serial ports of the system the program was built for.
inline std::unique_ptr<ITransport> CreateSystemTransport()
{
#ifdef _WIN32
    return CreateWin32Transport();
#else
    return CreatePosixTransport();
#endif
}
