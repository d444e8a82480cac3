#pragma once
#include <string>

// Why a serial port could not be opened and what to do about it, in UTF-8,
// for the line that follows "Chyba serioveho portu": a device the user may
// not open names the group that owns it and how to join it, a missing
// device names its path, a port held by another program says it is busy.
// err is the system error code of the failed open.  advice: where the user
// chooses the port, the program's menu or the tool's port command.
enum class EPortAdvice { Menu, Tool };
std::string PortErrorReason(const std::string& device, int err, EPortAdvice advice = EPortAdvice::Menu);

// A Windows port name beyond the four the program offers ("COM5", "com12"):
// on this system it names no device; what to do, or empty for any other
// name.
std::string ComNameAdvice(const std::string& name);

// The group that owns the device ("dialout" when it cannot be told).
std::string DeviceGroup(const std::string& device);
