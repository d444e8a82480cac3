#pragma once
#include <string>
#include <vector>

// The serial ports of this machine, found under /dev and /sys (on Windows in
// the registry's device map: COM3 and the like).
struct SDetectedPort {
    std::string path;        // what to open: a stable /dev/serial/by-id name, or /dev/ttyUSB0 ...
    std::string device;      // the tty it leads to (/dev/ttyUSB0), the same as path for a plain tty
    std::string description; // the adapter's name, when known ("FTDI FT232R USB UART")
};

// In order: the stable by-id names with their adapters' names; then the
// USB serial and modem ttys (ttyUSB*, ttyACM*) that no by-id name leads to;
// then the ttyS* ports that have a real UART behind them (the kernel makes
// ttyS0 .. ttyS31 whether a UART is there or not).  Ttys are in number
// order.  The roots are parameters so that a made-up tree can stand in.
// On Windows: the ports the system lists, in number order, described by
// their drivers' devices (\Device\Serial0).
std::vector<SDetectedPort> DetectSerialPorts(const std::string& devRoot = "/dev",
                                             const std::string& sysRoot = "/sys");

// One line of a port list: the path, and the tty and adapter in brackets.
std::string DescribePort(const SDetectedPort& port);
