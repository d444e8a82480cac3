#include "device/port_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>
#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// Windows grants a port to whoever opens it first: there is no group.
std::string DeviceGroup(const std::string&)
{
    return std::string();
}

namespace {

std::string UserName()
{
    return std::string();
}

} // namespace
#else
std::string DeviceGroup(const std::string& device)
{
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0)
        return "dialout";
    std::vector<char> buf(16384);
    group gr{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &found) == 0 && found && found->gr_name)
        return found->gr_name;
    return std::to_string(st.st_gid);
}

namespace {

std::string UserName()
{
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "$USER";
}

} // namespace
#endif

std::string PortErrorReason(const std::string& device, int err)
{
    std::string out;
    switch (err) {
    case EACCES:
    case EPERM: {
        const std::string group = DeviceGroup(device);
        if (group.empty()) {
            out += "K zařízení ";
            out += device;
            out += " nemáte přístup.";
            break;
        }
        out += "K zařízení ";
        out += device;
        out += " nemáte přístup: smí ho otevřít jen členové skupiny ";
        out += group;
        out += ". Přidejte se do ní (příkazem „sudo usermod -aG ";
        out += group;
        out += ' ';
        out += UserName();
        out += "“) a pak se odhlaste a znovu přihlaste.";
        break;
    }
    case ENOENT:
    case ENODEV:
    case ENXIO:
        out += "Zařízení ";
        out += device;
        out += " neexistuje. Zkontrolujte, že je převodník připojen, a port zvolte v nabídce Auto, položka Možnosti.";
        break;
    case EBUSY:
    case EWOULDBLOCK:
        out += "Port ";
        out += device;
        out += " je obsazený (busy): používá ho jiný program. Ukončete ho a zkuste to znovu.";
        break;
    case ENOTTY:
        out += "Zařízení ";
        out += device;
        out += " není sériový port.";
        break;
    default:
        out += "Port ";
        out += device;
        out += " nelze otevřít: ";
        out += std::strerror(err);
        out += '.';
        break;
    }
    return out;
}
