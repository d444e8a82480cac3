/*
 * Lists the serial ports of the machine, each with a path to open, the underlying device and,
 * where one can be found, a readable description. On Linux the by-id links come first, then USB
 * ttys no link led to, then ttyS ports with a known UART, each group sorted on its own;
 * descriptions come from sysfs, with the by-id name as a fallback. On Windows the list comes from
 * the registry. Sources that are absent just add nothing, so the result may be empty. DescribePort
 * turns one entry into a line of text.
 */
#include "device/port_detect.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "fileio/win32_util.h"
#endif

namespace fs = std::filesystem;

#ifndef _WIN32
// The Linux side: /dev and /sys.
namespace {

// A file that is missing or unreadable gives an empty string, which the callers take as "not
// known".
std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// "ttyUSB10" after "ttyUSB9".
bool TtyLess(const std::string& a, const std::string& b)
{
    // Splits a name into its stem and trailing number, so "ttyUSB10" becomes ("ttyUSB", 10) and
    // compares by value. A name without digits gets -1 and sorts before number 0; one made of
    // digits only gets an empty stem, as npos + 1 wraps to 0.
    auto split = [](const std::string& s) {
        std::size_t d = s.find_last_not_of("0123456789") + 1;
        long n = d < s.size() ? std::stol(s.substr(d)) : -1;
        return std::make_pair(s.substr(0, d), n);
    };
    return split(a) < split(b);
}

// The adapter's name from sysfs: manufacturer and product of the USB device
// the tty hangs off.
std::string AdapterFromSysfs(const std::string& sysRoot, const std::string& tty)
{
    std::error_code ec;
    fs::path dev = fs::path(sysRoot) / "class/tty" / tty / "device";
    // The sysfs entry is a symlink; it has to be resolved first, or the parents walked below would
    // be those of class/tty instead of the USB device.
    fs::path p = fs::canonical(dev, ec);
    if (ec)
        return std::string();
    // The product file belongs to the USB device, some levels above the tty's own node. The node
    // itself and at most three parents are tried, so the search does not climb to unrelated
    // devices.
    for (int up = 0; up < 4 && !p.empty() && p != p.root_path(); ++up, p = p.parent_path()) {
        if (fs::exists(p / "product", ec)) {
            std::string maker = ReadLine(p / "manufacturer");
            std::string product = ReadLine(p / "product");
            // The maker is put in front only when the product does not already begin with it:
            // "FTDI" and "FT232R USB UART" give "FTDI FT232R USB UART", while a product "FTDI
            // Cable" stays as it is.
            if (!maker.empty() && product.rfind(maker, 0) != 0)
                return maker + " " + product;
            return product;
        }
    }
    return std::string();
}

// The adapter's name from a by-id name, when sysfs does not tell:
// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" gives
// "FTDI FT232R USB UART A50285BI".
std::string AdapterFromById(std::string name)
{
    for (const char* prefix : {"usb-", "pci-", "platform-"})
        if (name.rfind(prefix, 0) == 0) {
            name.erase(0, std::char_traits<char>::length(prefix));
            break;
        }
    // The last "-if" is taken, so an earlier one inside the product's name survives. A name that
    // starts with it is left whole rather than emptied.
    std::size_t cut = name.rfind("-if");
    if (cut != std::string::npos && cut > 0)
        name.erase(cut);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// A ttyS with a UART behind it: its sysfs type is not 0 (unknown).
bool HasUart(const std::string& sysRoot, const std::string& tty)
{
    // A missing type file counts as no UART, so such a port is left out of the list.
    std::string type = ReadLine(fs::path(sysRoot) / "class/tty" / tty / "type");
    return !type.empty() && type != "0";
}

} // namespace
#endif

#ifdef _WIN32
// Windows lists its serial ports under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM:
// each value names a driver's device (\Device\Serial0, \Device\VCP0 of a USB
// adapter) and holds the port's name (COM3).  Ports in number order; the
// driver's device is the description.  The roots are Linux matters.
std::vector<SDetectedPort> DetectSerialPorts(const std::string&, const std::string&)
{
    std::vector<SDetectedPort> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // RegEnumValueW overwrites both lengths with what it stored, so they must be set to the
        // full buffer sizes again for each value. The name's length is in characters, the data's
        // in bytes.
        DWORD nameLen = 256;
        BYTE data[512];
        DWORD dataLen = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc = RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data, &dataLen);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            continue;
        std::wstring port(reinterpret_cast<const wchar_t*>(data), dataLen / sizeof(wchar_t));
        // Registry strings usually include their terminator in the length: "COM3" comes as 10
        // bytes, thus 5 characters, and is cut to 4 here.
        while (!port.empty() && port.back() == L'\0')
            port.pop_back();
        if (port.empty())
            continue;
        SDetectedPort p;
        p.path = p.device = win32::Narrow(port);
        p.description = win32::Narrow(std::wstring(name, nameLen));
        out.push_back(std::move(p));
    }
    RegCloseKey(key);
    // Sorting by number puts COM9 before COM10, which plain text order would not. Names without
    // the COM prefix count as 0 and come first, ordered by text.
    auto number = [](const std::string& s) {
        return s.rfind("COM", 0) == 0 ? std::atoi(s.c_str() + 3) : 0;
    };
    std::sort(out.begin(), out.end(), [&](const SDetectedPort& a, const SDetectedPort& b) {
        return number(a.path) != number(b.path) ? number(a.path) < number(b.path) : a.path < b.path;
    });
    return out;
}
#else
std::vector<SDetectedPort> DetectSerialPorts(const std::string& devRoot, const std::string& sysRoot)
{
    std::vector<SDetectedPort> out;
    std::set<std::string> covered; // ttys a by-id name leads to
    std::error_code ec;

    const fs::path byId = fs::path(devRoot) / "serial/by-id";
    std::vector<std::string> links;
    // With the error code passed in, a missing by-id directory gives an empty range instead of an
    // exception; that is normal when no adapter is plugged in.
    for (const auto& entry : fs::directory_iterator(byId, ec))
        links.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the list come out the same each time.
    std::sort(links.begin(), links.end());
    for (const std::string& name : links) {
        std::error_code e;
        fs::path link = byId / name;
        // Entries that are not symlinks, or whose link cannot be read, leave the target empty or
        // set the error, and are skipped.
        fs::path target = fs::is_symlink(link, e) ? fs::read_symlink(link, e) : fs::path();
        if (target.empty() || e)
            continue;
        // Links here are usually relative: "../../ttyUSB0" seen from /dev/serial/by-id becomes
        // /dev/ttyUSB0. This works on the text alone and does not check that the device exists.
        if (target.is_relative())
            target = (byId / target).lexically_normal();
        const std::string tty = target.filename().string();
        SDetectedPort port;
        // The link is the path to open because its name follows the adapter, while the ttyUSB
        // number can change when adapters are plugged in again.
        port.path = link.string();
        port.device = (fs::path(devRoot) / tty).string();
        port.description = AdapterFromSysfs(sysRoot, tty);
        if (port.description.empty())
            port.description = AdapterFromById(name);
        // Remembered so that the scan of the device directory below does not list the same adapter
        // a second time.
        covered.insert(tty);
        out.push_back(std::move(port));
    }

    std::vector<std::string> usb, uart;
    for (const auto& entry : fs::directory_iterator(devRoot, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) {
            // Reached for adapters without a by-id link, which are then opened by their tty name.
            if (!covered.count(name))
                usb.push_back(name);
        } else if (name.rfind("ttyS", 0) == 0 && name.size() > 4 &&
                   name.find_first_not_of("0123456789", 4) == std::string::npos) {
            // The name test before this admits "ttyS0" but neither "ttyS" nor "ttySAC0". Linux
            // commonly creates ttyS nodes with no hardware behind them, hence the check of the
            // type.
            if (HasUart(sysRoot, name))
                uart.push_back(name);
        }
    }
    std::sort(usb.begin(), usb.end(), TtyLess);
    std::sort(uart.begin(), uart.end(), TtyLess);
    for (const std::string& name : usb) {
        SDetectedPort port;
        port.path = port.device = (fs::path(devRoot) / name).string();
        port.description = AdapterFromSysfs(sysRoot, name);
        out.push_back(std::move(port));
    }
    for (const std::string& name : uart) {
        SDetectedPort port;
        port.path = port.device = (fs::path(devRoot) / name).string();
        out.push_back(std::move(port));
    }
    return out;
}
#endif

// A by-id port reads "link (/dev/ttyUSB0, FTDI FT232R USB UART)". The device is left out when it
// equals the path, and the brackets when nothing remains to put in them, so a plain UART is just
// "/dev/ttyS0".
std::string DescribePort(const SDetectedPort& port)
{
    std::string line = port.path;
    std::string extra;
    if (port.device != port.path)
        extra = port.device;
    if (!port.description.empty())
        extra += (extra.empty() ? "" : ", ") + port.description;
    if (!extra.empty())
        line += " (" + extra + ")";
    return line;
}
