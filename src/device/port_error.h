#pragma once
#include <string>

// Why a serial port could not be opened and what to do about it, in UTF-8,
// for the line that follows "Chyba serioveho portu": a device the user may
// not open names the group that owns it and how to join it, a missing
// device names its path, a port held by another program says it is busy.
// err is the system error code of the failed open.
std::string PortErrorReason(const std::string& device, int err);

// The group that owns the device ("dialout" when it cannot be told).
std::string DeviceGroup(const std::string& device);
