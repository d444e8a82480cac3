#pragma once
#include <array>
#include <string>
#include <vector>

#include "device/port_detect.h"

// The options dialog "Možnosti": which device each of COM1 .. COM4 stands
// for, and whether a download files journeys the logbook already holds.
// Both are kept in the program's settings file (sections [Ports] and
// [Download]), shared with jizdopis-cli.
struct SOptions {
    std::array<std::string, 4> ports; // the devices of COM1 .. COM4
    bool keepDuplicates = false;

    friend bool operator==(const SOptions&, const SOptions&) = default;
};

// The settings as they stand (a COM name without a setting has its default
// device /dev/ttyS0 .. 3).
SOptions LoadOptions();
// Writes them; a port set to its default device loses its setting.  false and
// a message on failure.
bool SaveOptions(const SOptions& options, std::string* error = nullptr);

// The rule of OK: every device is a path from the root ("/dev/ttyUSB0").
// -1 when all are good, otherwise the index of the first bad one and the
// message to show (UTF-8).
int FindBadPort(const SOptions& options, std::string* message = nullptr);

// What the list of a COM name offers: the detected ports, and the current
// device first when it is none of them (a device unplugged now, or typed).
struct SPortChoice {
    std::string path;  // what goes into the setting
    std::string label; // what the list shows
};
std::vector<SPortChoice> PortChoices(const std::vector<SDetectedPort>& detected, const std::string& current);
