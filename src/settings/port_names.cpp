/*
 * Translates COM1 to COM4 into device paths, taking a non-empty entry in [Ports] first and the
 * platform's default otherwise. Any other name passes through as a path.
 */
#include "settings/port_names.h"

#include "settings/user_folders.h"

namespace {

const char kSection[] = "Ports";

} // namespace

bool IsComName(const std::string& name)
{
    // The match is exact, so "com1" and "COM5" are treated as device paths.
    return name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '4';
}

std::string DefaultPortDevice(const std::string& comName)
{
#ifdef _WIN32
    return comName; // the system's own port of that name
#else
    // comName must have passed IsComName, because its fourth character is read unchecked. The
    // digit is one lower: "COM1" gives '1' - 1 = '0', so /dev/ttyS0.
    return std::string("/dev/ttyS") + static_cast<char>(comName[3] - 1);
#endif
}

std::string PortDevicePath(const std::string& name)
{
    if (!IsComName(name))
        return name;
    std::string value;
    if (ReadSetting(kSection, name, value) && !value.empty())
        return value;
    return DefaultPortDevice(name);
}

std::vector<std::pair<std::string, std::string>> ListPortDevices()
{
    // One read serves all four names, so the list shows a single state of the settings.
    const CIniFile ini = ReadSettings();
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* com : {"COM1", "COM2", "COM3", "COM4"}) {
        std::string value;
        if (!ini.Get(kSection, com, value) || value.empty())
            value = DefaultPortDevice(com);
        out.emplace_back(com, value);
    }
    return out;
}

bool SetPortDevice(const std::string& comName, const std::string& device, std::string* error)
{
    if (!IsComName(comName)) {
        if (error)
            *error = "'" + comName + "' is not one of COM1 .. COM4";
        return false;
    }
    return ChangeSettings(
        [&](CIniFile& ini) {
            if (device.empty())
                ini.Remove(kSection, comName);
            else
                ini.Set(kSection, comName, device);
            return true;
        },
        error);
}
