// Port names and the settings file they live in.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/port_names.h"
#include "support/test_env.h"

namespace {

// Starts without a settings file, so each answer comes from the built-in mapping; a port left
// there by another test would take its place. Off Windows the number drops by one: COM1 gives
// /dev/ttyS0, COM4 gives /dev/ttyS3.
TEST(PortNames, DefaultsAndPaths)
{
    std::filesystem::remove(SettingsFilePath());
#ifdef _WIN32
    // The port names are the system's own; settings live under %APPDATA%.
    EXPECT_EQ(PortDevicePath("COM1"), "COM1");
    EXPECT_EQ(PortDevicePath("COM4"), "COM4");
    EXPECT_EQ(SettingsFilePath(), std::string(std::getenv("APPDATA")) +
                                      "\\Local AppWizard-Generated Applications\\Jizdopis.ini");
#else
    EXPECT_EQ(PortDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath("COM4"), "/dev/ttyS3");
    EXPECT_NE(SettingsFilePath().find("/Local AppWizard-Generated Applications/Jizdopis.ini"), std::string::npos);
    // rfind from position 0 can match only at the start, so this checks that the path begins with
    // the variable's value, which must be set: a null pointer here is undefined behaviour.
    EXPECT_EQ(SettingsFilePath().rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u);
#endif
    // A name outside COM1 to COM4 comes back unchanged on every platform.
    EXPECT_EQ(PortDevicePath("COM5"), "COM5");
    EXPECT_EQ(PortDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

TEST(PortNames, SettingKeepsTheRestOfTheFile)
{
    const std::string path = SettingsFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testenv::WriteFile(path,
                       "[General]\nfoo=1\n\n[Recent%20File%20List]\nFile1=/home/a/car.jzd\n\n"
                       "[Settings]\nPreviewPages=2\n");
    ASSERT_TRUE(SetPortDevice("COM2", "/dev/pts/7"));
    ASSERT_TRUE(SetPortDevice("COM1", "/tmp/a dir, with \"quotes\"/tty"));
    EXPECT_EQ(PortDevicePath("COM2"), "/dev/pts/7");
    EXPECT_EQ(PortDevicePath("COM1"), "/tmp/a dir, with \"quotes\"/tty");
    // The second write for COM2 must replace its line where it stands: the text below expects it
    // once, still ahead of COM1.
    ASSERT_TRUE(SetPortDevice("COM2", "/dev/pts/8"));
    EXPECT_EQ(PortDevicePath("COM2"), "/dev/pts/8");
    const std::string text = testenv::ReadFile(path);
    // Position 0 means that the old sections stay byte for byte at the front and [Ports] comes
    // after them.
    EXPECT_EQ(text.find("[General]\nfoo=1\n\n[Recent%20File%20List]\nFile1=/home/a/car.jzd\n\n[Settings]\n"
                        "PreviewPages=2\n"),
              0u)
        << text;
    EXPECT_NE(text.find("[Ports]\nCOM2=/dev/pts/8\nCOM1=\"/tmp/a dir, with \\\"quotes\\\"/tty\"\n"), std::string::npos)
        << text;
    auto list = ListPortDevices();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2], (std::pair<std::string, std::string>{"COM3", DefaultPortDevice("COM3")}));
    // An empty device drops the setting, so the default applies again.
    ASSERT_TRUE(SetPortDevice("COM2", ""));
    EXPECT_EQ(PortDevicePath("COM2"), DefaultPortDevice("COM2"));
    // Setting is stricter than looking up: COM9 is refused.
    EXPECT_FALSE(SetPortDevice("COM9", "/dev/x"));
}

TEST(PortNames, IniValues)
{
    CIniFile ini;
    // A semicolon within quotes belongs to the value; outside them, after a space, it starts a
    // comment. A leading @ is doubled in the file, so @@odd reads as @odd.
    ini.Parse("[Ports]\nCOM1 = \"/dev/x;y\" ; note\nCOM2=@@odd\nCOM3=plain ; comment\n");
    std::string v;
    ASSERT_TRUE(ini.Get("Ports", "COM1", v));
    EXPECT_EQ(v, "/dev/x;y");
    ASSERT_TRUE(ini.Get("Ports", "COM2", v));
    EXPECT_EQ(v, "@odd");
    ASSERT_TRUE(ini.Get("Ports", "COM3", v));
    EXPECT_EQ(v, "plain");
    EXPECT_FALSE(ini.Get("Ports", "COM4", v));
    ini.Set("Ports", "COM4", "@x");
    EXPECT_NE(ini.Text().find("COM4=@@x\n"), std::string::npos);
}

} // namespace
