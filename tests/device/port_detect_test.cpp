// Serial port detection over a made-up /dev and /sys, and the messages of a
// port that cannot be opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <unistd.h>

#include "device/port_detect.h"
#include "device/port_error.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Missing parent directories are made first, so a test can name a file deep in the tree in one
// call. The empty default text is enough for entries under dev, where the test relies on the names
// alone.
void Touch(const fs::path& p, const std::string& text = "")
{
    fs::create_directories(p.parent_path());
    testenv::WriteFile(p.string(), text);
}

// The target is stored as written and need not exist yet. A relative one resolves from the
// directory of the link, so "../../ttyUSB1" in dev/serial/by-id leads to dev/ttyUSB1.
void Link(const fs::path& link, const fs::path& target)
{
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}

TEST(PortDetect, ByIdFirstThenUsbThenRealUarts)
{
    const fs::path root = testenv::MakeTempSubdir("ports");
    const fs::path dev = root / "dev", sys = root / "sys";
    // "tty", "ttyS" and "console" are near misses that must stay out of the result: "ttyS" has the
    // right prefix but no number.
    for (const char* tty : {"tty", "ttyS", "ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1", "ttyUSB10",
                            "ttyUSB2", "ttyACM0", "console"})
        Touch(dev / tty);
    // An FTDI adapter on ttyUSB1 with a by-id name, and one on ttyUSB2 that
    // sysfs says nothing about.
    Link(dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB1");
    // With no sysfs entry the description has to come from the link name: "usb-" and "-if00-port0"
    // go, and underscores become spaces, but the hyphen in "USB-Serial" stays.
    Link(dev / "serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "../../ttyUSB2");
    const fs::path ftdi = sys / "devices/pci0000:00/usb1/1-2";
    // The newline must be trimmed, since the expected description joins both texts with a single
    // space. The Arduino files below have no newline, so both forms are covered.
    Touch(ftdi / "manufacturer", "FTDI\n");
    Touch(ftdi / "product", "FT232R USB UART\n");
    fs::create_directories(ftdi / "1-2:1.0/ttyUSB1");
    // The link ends two levels below the directory that holds manufacturer and product, so the
    // search has to climb. For ttyACM0 it ends only one level below.
    Link(sys / "class/tty/ttyUSB1/device", "../../../devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB1");
    // A modem-class board whose product already names its maker.
    const fs::path acm = sys / "devices/pci0000:00/usb1/1-3";
    Touch(acm / "manufacturer", "Arduino");
    // Joining maker and product blindly would give "Arduino Arduino Uno"; the expected text has
    // the maker once.
    Touch(acm / "product", "Arduino Uno");
    fs::create_directories(acm / "1-3:1.0");
    Link(sys / "class/tty/ttyACM0/device", "../../../devices/pci0000:00/usb1/1-3/1-3:1.0");
    // ttyS0 and ttyS10 have a UART, ttyS1 has none, ttyS2 says nothing.
    Touch(sys / "class/tty/ttyS0/type", "4\n");
    Touch(sys / "class/tty/ttyS10/type", "4\n");
    // Type 0 keeps ttyS1 out of the list, and a missing type file does the same for ttyS2.
    Touch(sys / "class/tty/ttyS1/type", "0\n");

    const auto ports = DetectSerialPorts(dev.string(), sys.string());
    struct Expected {
        std::string path, device, description;
    };
    // The order is checked too. ttyUSB1 and ttyUSB2 appear only under their by-id paths, never a
    // second time under their plain names.
    const Expected expected[] = {
        {(dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string(), (dev / "ttyUSB1").string(),
         "FTDI FT232R USB UART"},
        {(dev / "serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0").string(),
         (dev / "ttyUSB2").string(), "Prolific Technology Inc. USB-Serial Controller"},
        {(dev / "ttyACM0").string(), (dev / "ttyACM0").string(), "Arduino Uno"},
        {(dev / "ttyUSB0").string(), (dev / "ttyUSB0").string(), ""},
        {(dev / "ttyUSB10").string(), (dev / "ttyUSB10").string(), ""},
        {(dev / "ttyS0").string(), (dev / "ttyS0").string(), ""},
        {(dev / "ttyS10").string(), (dev / "ttyS10").string(), ""},
    };
    // This must stop the test on a mismatch, because the loop indexes expected by the size of
    // ports.
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].path, expected[i].path) << i;
        EXPECT_EQ(ports[i].device, expected[i].device) << i;
        EXPECT_EQ(ports[i].description, expected[i].description) << i;
    }
    EXPECT_EQ(DescribePort(ports[0]), ports[0].path + " (" + ports[0].device + ", FTDI FT232R USB UART)");
    // Entry 3 is ttyUSB0: path and device are equal and the description is empty, so nothing is
    // left to put in parentheses.
    EXPECT_EQ(DescribePort(ports[3]), ports[3].path);
}

TEST(PortDetect, NothingThereIsAnEmptyList)
{
    // Neither dev nor sys is created below the root, so missing directories must give an empty
    // list and not an exception.
    const fs::path root = testenv::MakeTempSubdir("noports");
    EXPECT_TRUE(DetectSerialPorts((root / "dev").string(), (root / "sys").string()).empty());
}

TEST(PortError, EachCauseSaysWhatToDo)
{
    const std::string dir = testenv::MakeTempSubdir("porterror");
    const std::string device = dir + "/ttyUSB0";
    testenv::WriteFile(device, "");
    // The device belongs to dialout when this machine has that group.
    std::string group = DeviceGroup(device);
    // The -1 leaves the owner as it is. If the group is missing or chown is refused, the test goes
    // on with the group the file already has.
    if (const struct group* dialout = ::getgrnam("dialout"); dialout && ::chown(device.c_str(), -1, dialout->gr_gid) == 0)
        group = "dialout";
    EXPECT_EQ(DeviceGroup(device), group);

    const std::string denied = PortErrorReason(device, EACCES);
    EXPECT_NE(denied.find(device), std::string::npos) << denied;
    EXPECT_NE(denied.find("skupiny " + group), std::string::npos) << denied;
    EXPECT_NE(denied.find("usermod -aG " + group), std::string::npos) << denied;
    EXPECT_NE(denied.find("odhlaste a znovu přihlaste"), std::string::npos) << denied;

    // The error number is passed in, so no port has to be opened; ttyUSB7 was simply never
    // created.
    const std::string missing = PortErrorReason(dir + "/ttyUSB7", ENOENT);
    EXPECT_NE(missing.find(dir + "/ttyUSB7 neexistuje"), std::string::npos) << missing;
    const std::string busy = PortErrorReason(device, EBUSY);
    EXPECT_NE(busy.find("je obsazený"), std::string::npos) << busy;
    EXPECT_EQ(busy.find("busy"), std::string::npos) << busy; // no English word in a Czech message
    EXPECT_NE(busy.find("jiný program"), std::string::npos) << busy;
    EXPECT_NE(PortErrorReason(device, ENOTTY).find("není sériový port"), std::string::npos);
}

} // namespace
