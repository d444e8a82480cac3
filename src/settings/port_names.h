#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"

// The port names the program offers ("COM1" .. "COM4") and the devices they
// stand for.  The mapping lives in the program's settings file
// (settings/settings_file.h), section [Ports], keys COM1 .. COM4, so that the
// desktop program and the command-line tool agree.  Without a setting COM1 ..
// COM4 are /dev/ttyS0 .. /dev/ttyS3.  Any other name is a device path.

// True for "COM1" .. "COM4".
bool IsComName(const std::string& name);

// The device a port name stands for.
std::string PortDevicePath(const std::string& name);

// The default device of "COM1" .. "COM4".
std::string DefaultPortDevice(const std::string& comName);

// COM1 .. COM4 with their devices, in order.
std::vector<std::pair<std::string, std::string>> ListPortDevices();

// Points a COM name at a device in the settings file, keeping everything
// else in it as it was.  An empty device removes the setting.  false and a
// message on failure.
bool SetPortDevice(const std::string& comName, const std::string& device, std::string* error = nullptr);
