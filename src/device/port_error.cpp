/*
 * Turns the error number of a failed open, or a COM name that means nothing here, into Czech text
 * telling the user what to do. PortErrorReason picks a sentence by the error code. For a refused
 * permission it asks DeviceGroup and UserName to fill in a command the user can paste. Where
 * another port must be picked it adds the clause from ChooseThePort, worded for the menu or for
 * the command-line tool. DeviceGroup and UserName are compiled in a Windows or a POSIX form, and
 * an empty group is the sign to leave the group advice out.
 */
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
    // Empty makes PortErrorReason stop after saying that access is refused.
    return std::string();
}

namespace {

std::string UserName()
{
    // PortErrorReason leaves its permission case before it needs a name here, because the group is
    // empty.
    return std::string();
}

} // namespace
#else
std::string DeviceGroup(const std::string& device)
{
    struct stat st{};
    // stat follows symbolic links, so a by-id name gives the group of the tty behind it.
    if (::stat(device.c_str(), &st) != 0)
        return "dialout";
    std::vector<char> buf(16384);
    group gr{};
    group* found = nullptr;
    // gr_name points into buf, so it is copied into the returned string before buf goes away. When
    // the lookup fails or finds no entry, the number of the group is given instead.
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
    // Left for the user's shell to expand when the command is pasted.
    return "$USER";
}

} // namespace
#endif

namespace {

// Where the port is chosen.
std::string ChooseThePort(EPortAdvice advice)
{
    // Both clauses start in lower case and have no full stop, so that they fit in the middle of a
    // sentence; Capitalized makes them fit at its start.
    if (advice == EPortAdvice::Tool)
        return "port nastavte příkazem „jizdopis-cli port COM1 ZAŘÍZENÍ“ (sériové porty tohoto počítače vypíše "
               "„jizdopis-cli port --list“)";
    return "port zvolte v nabídce Auto, položka Možnosti";
}

std::string Capitalized(std::string text)
{
    // Works on plain ASCII letters; the first byte of a longer UTF-8 letter lies outside a to z
    // and is left as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

std::string PortErrorReason(const std::string& device, int err, EPortAdvice advice)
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
        out += " neexistuje. Zkontrolujte, že je převodník připojen, a ";
        out += ChooseThePort(advice);
        out += '.';
        break;
    case EBUSY:
    case EWOULDBLOCK:
        out += "Port ";
        out += device;
        out += " je obsazený: používá ho jiný program. Ukončete ho a zkuste to znovu.";
        break;
    case ENOTTY:
        out += "Zařízení ";
        out += device;
        out += " není sériový port. ";
        out += Capitalized(ChooseThePort(advice));
        out += '.';
        break;
    default:
        // The system's own words would be English: its number says it.
        out += "Port ";
        out += device;
        out += " nelze otevřít (chyba systému č. ";
        out += std::to_string(err);
        out += "). ";
        out += Capitalized(ChooseThePort(advice));
        out += '.';
        break;
    }
    return out;
}

std::string ComNameAdvice(const std::string& name)
{
#ifdef _WIN32
    (void)name;
    return std::string(); // every COM name is a port of the system
#else
    if (name.size() < 4 || name.size() > 6)
        return std::string();
    // Setting bit 0x20 folds capitals to small letters, so "Com7" and "COM7" both pass.
    for (int i = 0; i < 3; ++i)
        if ((name[static_cast<std::size_t>(i)] | 0x20) != "com"[i])
            return std::string();
    for (std::size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return std::string();
    // This test is exact about case and length: COM1 gets no advice, while com1, COM0 and COM12
    // do.
    if (name.compare(0, 3, "COM") == 0 && name.size() == 4 && name[3] >= '1' && name[3] <= '4')
        return std::string(); // one of the program's own names
    return "Port " + name +
           " na tomto systému není: názvy COM1 až COM4 ukazují na zařízení podle tabulky portů. Přiřaďte "
           "jeden z nich k sériovému portu příkazem „jizdopis-cli port COM1 /dev/ttyUSB0“ (sériové porty "
           "tohoto počítače vypíše „jizdopis-cli port --list“, tabulku „jizdopis-cli port“) a nahrávejte z "
           "něj (--port COM1).";
#endif
}
