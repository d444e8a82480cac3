#include "device/port_error.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

std::string PortErrorReason(const std::string& device, int err)
{
    switch (err) {
    case EACCES:
    case EPERM: {
        const std::string group = DeviceGroup(device);
        return "K zařízení " + device + " nemáte přístup: smí ho otevřít jen členové skupiny " + group +
               ". Přidejte se do ní (příkazem „sudo usermod -aG " + group + " " + UserName() +
               "“) a pak se odhlaste a znovu přihlaste.";
    }
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "Zařízení " + device +
               " neexistuje. Zkontrolujte, že je převodník připojen, a port zvolte v nabídce Auto, položka Možnosti.";
    case EBUSY:
    case EWOULDBLOCK:
        return "Port " + device + " je obsazený (busy): používá ho jiný program. Ukončete ho a zkuste to znovu.";
    case ENOTTY:
        return "Zařízení " + device + " není sériový port.";
    default:
        return "Port " + device + " nelze otevřít: " + std::strerror(err) + ".";
    }
}
