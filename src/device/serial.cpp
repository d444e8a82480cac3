/*
 * Moves bytes from a transport to the owner on a reader thread. Start launches the loop in Run,
 * which ends when m_stop is set or the port is lost. Run does not close the port itself, so Close
 * is still needed to join the thread.
 */
#include "device/serial.h"

#include <cerrno>
#include <system_error>

#include "settings/port_names.h"

CSerial::CSerial(std::unique_ptr<ITransport> port) : m_port(std::move(port)) {}

CSerial::~CSerial()
{
    // Close returns early if the port is no longer open, so a thread still joinable is joined
    // below.
    Close();
    if (m_thread.joinable()) {
        m_stop.store(true);
        m_thread.join();
    }
}

int CSerial::Open(const std::string& portName)
{
    m_stop.store(false);
    if (!m_port)
        return ENODEV;
    return m_port->Open(PortDevicePath(portName));
}

int CSerial::Start()
{
    if (!IsOpen())
        return EBADF;
    if (m_thread.joinable())
        return 0;
    // Set before the thread exists, so that a reader ending at once is not marked as running
    // afterwards.
    m_reading.store(true, std::memory_order_release);
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        m_reading.store(false, std::memory_order_release);
        return e.code().value() ? e.code().value() : EAGAIN;
    }
    return 0;
}

int CSerial::Write(unsigned char byte)
{
    if (!IsOpen())
        return EBADF;
    return m_port->Write(byte);
}

bool CSerial::Close()
{
    if (!IsOpen())
        return false;
    // The flag goes up before the wake, or the reader could simply read again.
    m_stop.store(true, std::memory_order_release);
    if (m_thread.joinable()) {
        m_port->Interrupt();
        m_thread.join();
    }
    return m_port->Close() == 0;
}

void CSerial::Run()
{
    unsigned char buffer[4096];
    for (;;) {
        std::size_t got = 0;
        ITransport::EReadResult r = m_port->Read(buffer, sizeof buffer, got);
        if (r == ITransport::EReadResult::Data && m_owner)
            m_owner->OnReceive(buffer, got);
        // Tested before the loss check, so a requested stop is not reported as a lost link.
        if (m_stop.load(std::memory_order_acquire))
            break;
        if (r == ITransport::EReadResult::Closed || r == ITransport::EReadResult::Error) {
            if (m_owner)
                m_owner->OnLinkLost(m_port->LastError());
            break;
        }
    }
    m_reading.store(false, std::memory_order_release);
}
