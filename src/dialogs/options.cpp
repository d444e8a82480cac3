/*
 * Moves the options between their stored settings and SOptions, checks the port devices and builds
 * the list to choose a port from. A port's place in the array stands for its name throughout:
 * place 0 is COM1. SaveOptions does not check the devices, so FindBadPort has to be asked first.
 */
#include "dialogs/options.h"

#include "settings/download_settings.h"
#include "settings/port_names.h"

SOptions LoadOptions()
{
    SOptions o;
    // Places beyond the ports listed keep the defaults of SOptions.
    const auto ports = ListPortDevices();
    for (std::size_t i = 0; i < o.ports.size() && i < ports.size(); ++i)
        o.ports[i] = ports[i].second;
    o.keepDuplicates = KeepDuplicatesSetting();
    return o;
}

bool SaveOptions(const SOptions& options, std::string* error)
{
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        const std::string com = "COM" + std::to_string(i + 1);
        const std::string& device = options.ports[i];
        // A device equal to the default is passed as an empty text. The first failure ends the
        // saving, with the later settings not tried.
        if (!SetPortDevice(com, device == DefaultPortDevice(com) ? std::string() : device, error))
            return false;
    }
    return SetKeepDuplicatesSetting(options.keepDuplicates, error);
}

namespace {
#ifdef _WIN32
const char kPortExample[] = " název sériového portu, například COM3.";

// A port of Windows: COMn, or a device name \\.\NAME (\\.\COM12).
bool IsPortDeviceName(const std::string& d)
{
    if (d.find_first_of("\n\r") != std::string::npos)
        return false;
    if (d.size() > 4 && d.compare(0, 4, "\\\\.\\") == 0)
        return true;
    // Takes COM1 to COM999; COM0 and COM01 are refused for the leading zero.
    if (d.size() < 4 || d.size() > 6 || d.compare(0, 3, "COM") != 0 || d[3] == '0')
        return false;
    for (std::size_t k = 3; k < d.size(); ++k)
        if (d[k] < '0' || d[k] > '9')
            return false;
    return true;
}
#else
const char kPortExample[] = " cestu k zařízení sériového portu, například /dev/ttyUSB0.";

// A device path: absolute, on one line.
bool IsPortDeviceName(const std::string& d)
{
    return !d.empty() && d[0] == '/' && d.find('\n') == std::string::npos;
}
#endif
} // namespace

int FindBadPort(const SOptions& options, std::string* message)
{
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        const std::string& d = options.ports[i];
        if (!IsPortDeviceName(d)) {
            if (message)
                *message = "Zadejte u COM" + std::to_string(i + 1) + kPortExample;
            // Returns the place counted from 0, while the message counts from 1: place 2 is
            // reported as COM3.
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<SPortChoice> PortChoices(const std::vector<SDetectedPort>& detected, const std::string& current)
{
    std::vector<SPortChoice> out;
    bool found = false;
    for (const SDetectedPort& p : detected)
        found = found || p.path == current;
    // A current device that was not detected, such as an unplugged one, is put first so that it
    // can still be chosen.
    if (!found && !current.empty())
        out.push_back({current, current});
    for (const SDetectedPort& p : detected)
        out.push_back({p.path, DescribePort(p)});
    return out;
}
