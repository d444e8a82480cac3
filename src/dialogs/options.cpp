#include "dialogs/options.h"

#include "settings/download_settings.h"
#include "settings/port_names.h"

SOptions LoadOptions()
{
    SOptions o;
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
        if (!SetPortDevice(com, device == DefaultPortDevice(com) ? std::string() : device, error))
            return false;
    }
    return SetKeepDuplicatesSetting(options.keepDuplicates, error);
}

int FindBadPort(const SOptions& options, std::string* message)
{
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        const std::string& d = options.ports[i];
        if (d.empty() || d[0] != '/' || d.find('\n') != std::string::npos) {
            if (message)
                *message = "Zadejte u COM" + std::to_string(i + 1) +
                           " cestu k zařízení sériového portu, například /dev/ttyUSB0.";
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
    if (!found && !current.empty())
        out.push_back({current, current});
    for (const SDetectedPort& p : detected)
        out.push_back({p.path, DescribePort(p)});
    return out;
}
