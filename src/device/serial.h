#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "device/transport.h"

// Whoever the reader thread of a link delivers to: the downloader.  Both
// calls come from the reader thread.
class ISerialOwner {
public:
    virtual ~ISerialOwner() = default;
    // Bytes received, in order of arrival.
    virtual void OnReceive(const unsigned char* bytes, std::size_t count) = 0;
    // The port went away while open (unplugged, hung up); the reader has
    // stopped and delivers nothing more.
    virtual void OnLinkLost(int error) = 0;
};

// The serial link to the logbook unit: one open port and a reader thread
// that moves every received byte to the owner.
//
// Bringing one up: construct, SetOwner, Open, then Start (the reader begins).
// Close stops the reader (it sets m_stop, wakes the reader out of its wait
// and joins it) and only then closes the port, so nothing reaches the owner
// after Close has returned.  The destructor closes an open link.
class CSerial {
public:
    explicit CSerial(std::unique_ptr<ITransport> port = CreateSystemTransport());
    ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    void SetOwner(ISerialOwner* owner) { m_owner = owner; }
    // Opens the named port ("COM1".."COM4" through the port settings, any
    // other name as a device path).  0 or the system error code.
    int Open(const std::string& portName);
    // Starts the reader thread on an open port: 0, or the system error
    // code when the thread cannot be made (the port stays open).
    int Start();
    // One byte to the unit; 0 or the system error code.
    int Write(unsigned char byte);
    // false when no port is open (a second Close), or when the system
    // refuses to close it.
    bool Close();
    bool IsOpen() const { return m_port && m_port->IsOpen(); }
    // The reader runs: started and not yet ended (by Close or a lost port).
    bool IsReading() const { return m_reading.load(std::memory_order_acquire); }

private:
    void Run();

    ISerialOwner* m_owner = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{false};
    std::unique_ptr<ITransport> m_port;
    std::thread m_thread;
};
