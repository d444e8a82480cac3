// The options dialog: its rules and settings, and its Qt form offscreen.
#include <gtest/gtest.h>
#include <array>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "settings/download_settings.h"
#include "settings/port_names.h"
#include "dialogs/options.h"
#include "dialogs/qt_options_dlg.h"
#include "support/qt_test_app.h"
#include "support/test_env.h"

namespace {

// These tests take the options from the settings file through to the form. Plain functions come
// first: LoadOptions and SaveOptions are checked against the file's text, FindBadPort against good
// and bad names, and PortChoices against a list of found ports. COptionsDlg then gets the same
// fixed list, so the ports of the machine running the tests play no part. The modal cases queue
// their answer on a zero timer before the call that blocks. Tests share the settings file on disk,
// which the fixture removes after each one.
[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new testenv::QtAppEnvironment);

// The ports of each system, as it names them: what is found, the four
// defaults, and names that OK takes but nothing found.
#ifdef _WIN32
const std::vector<SDetectedPort> kDetected = {
    {"COM5", "COM5", "USB Serial Port"},
    {"COM7", "COM7", ""},
    {"COM1", "COM1", ""},
};
// The position is the port number less one: element 0 belongs to COM1, element 3 to COM4.
// LoadOptions must give exactly these when no settings file exists.
const std::array<std::string, 4> kDefaults = {"COM1", "COM2", "COM3", "COM4"};
const std::string kUnplugged = "COM9", kTyped = "COM11";
const std::string kFirstLabel = "COM5 (USB Serial Port)";
const std::string kBadSecondPort = "Zadejte u COM2 název sériového portu, například COM3.";
#else
// The order matters to the tests. Entry 0 has a path, a different device name and a description,
// so its label shows all three; entry 1 has no description; the last one is also the default of
// COM1.
const std::vector<SDetectedPort> kDetected = {
    {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0", "/dev/ttyUSB0", "FTDI FT232R USB UART"},
    {"/dev/ttyACM0", "/dev/ttyACM0", ""},
    {"/dev/ttyS0", "/dev/ttyS0", ""},
};
const std::array<std::string, 4> kDefaults = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
const std::string kUnplugged = "/dev/ttyUSB7", kTyped = "/dev/ttyUSB3";
const std::string kFirstLabel = kDetected[0].path + " (/dev/ttyUSB0, FTDI FT232R USB UART)";
const std::string kBadSecondPort = "Zadejte u COM2 cestu k zařízení sériového portu, například /dev/ttyUSB0.";
#endif

class Options : public ::testing::Test {
protected:
    // Several tests begin with LoadOptions and count on the defaults, so a file left by a saving
    // test would change their starting values.
    void TearDown() override { std::remove(SettingsFilePath().c_str()); }
};

TEST_F(Options, LoadAndSaveShareTheToolsSettings)
{
    // TearDown cleans up after a test, not before the first one, so a file left by something else
    // is removed here too.
    std::remove(SettingsFilePath().c_str());
    SOptions o = LoadOptions();
    EXPECT_EQ(o.ports, kDefaults);
    EXPECT_FALSE(o.keepDuplicates);

    o.ports[0] = kDetected[0].path;
    o.ports[2] = kDetected[1].path;
    o.keepDuplicates = true;
    std::string error;
    ASSERT_TRUE(SaveOptions(o, &error)) << error;
    EXPECT_EQ(LoadOptions(), o);
    EXPECT_EQ(PortDevicePath("COM1"), o.ports[0]);
    EXPECT_TRUE(KeepDuplicatesSetting());
    const std::string text = testenv::ReadFile(SettingsFilePath());
    // The section line, the key and the line ends are compared as one piece, so a change in how
    // the file is written shows here.
    EXPECT_NE(text.find("[Download]\nKeepDuplicates=true\n"), std::string::npos) << text;
    // A port set back to its default loses its setting.
    o.ports[2] = kDefaults[2];
    ASSERT_TRUE(SaveOptions(o));
    // Port 3 was saved as the second found device just before. Its name COM3 must now be gone from
    // the whole file, which shows that saving removes an old key and does not merely skip writing
    // it.
    EXPECT_EQ(testenv::ReadFile(SettingsFilePath()).find("COM3"), std::string::npos);
}

TEST_F(Options, OkWantsADevicePathForEveryPort)
{
    // FindBadPort gives -1 when all ports pass, so the defaults must pass before one port at a
    // time is changed.
    SOptions o = LoadOptions();
    EXPECT_EQ(FindBadPort(o), -1);
#ifdef _WIN32
    // Windows names its ports COMn, or \\.\NAME.
    const std::vector<const char*> good = {"COM1", "COM12", "\\\\.\\COM12"};
    // COM0 is refused though COM1 is taken, so the number starts at one. The name ending in a line
    // break catches a check that matches the start and overlooks what follows.
    const std::vector<const char*> bad = {"", "/dev/ttyUSB0", "COM", "COM0", "COMX", "COM3\n"};
#else
    const std::vector<const char*> good = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI"};
    // COM1 is a port's name in the settings but no device path here, so it is refused along with a
    // path that lacks its directory.
    const std::vector<const char*> bad = {"", "ttyUSB0", "COM1", "/dev/ttyS0\n"};
#endif
    for (const char* name : good) {
        SOptions g = o;
        g.ports[1] = name;
        EXPECT_EQ(FindBadPort(g), -1) << name;
    }
    for (const char* name : bad) {
        SOptions b = o;
        b.ports[1] = name;
        std::string message;
        // The result is an index from zero while the message counts ports from one: index 1 is
        // reported as COM2.
        EXPECT_EQ(FindBadPort(b, &message), 1) << name;
        EXPECT_EQ(message, kBadSecondPort);
    }
}

TEST_F(Options, TheListOffersWhatIsFoundAndWhatIsSet)
{
    // The set device is already among the three found, so no entry is added and the order of
    // detection stays. With an unplugged one the list grows to four.
    auto choices = PortChoices(kDetected, kDetected[1].path);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].path, kDetected[0].path);
    EXPECT_EQ(choices[0].label, kFirstLabel);
    // A device that is not there now (unplugged, or typed) comes first.
    choices = PortChoices(kDetected, kUnplugged);
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].path, kUnplugged);
    EXPECT_EQ(choices[0].label, kUnplugged);
}

TEST_F(Options, TheFormShowsChoosesAndTypes)
{
    SOptions o;
    // The four ports cover both kinds: the first default is in the found list on either system,
    // while the unplugged name and the third default are not.
    o.ports = {kDefaults[0], kUnplugged, kDefaults[2], kDefaults[3]};
    COptionsDlg dlg(o, kDetected);
    EXPECT_EQ(dlg.windowTitle(), "Možnosti");
    EXPECT_EQ(dlg.Options(), o);
    EXPECT_EQ(dlg.PortBox(0)->currentText().toStdString(), kDefaults[0]);
    EXPECT_EQ(dlg.PortBox(1)->currentText().toStdString(), kUnplugged);
    EXPECT_EQ(dlg.PortBox(2)->currentText().toStdString(), kDefaults[2]); // set but not found: first in its list
    EXPECT_EQ(dlg.KeepDuplicatesBox()->text().toStdString(), "Nahrát i cesty, které už kniha jízd obsahuje");

    // Chosen from the list, typed, and the option ticked.
    dlg.PortBox(0)->setCurrentIndex(0);
    dlg.PortBox(3)->setEditText(QString::fromStdString(" " + kTyped + " "));
    dlg.KeepDuplicatesBox()->setChecked(true);
    const SOptions got = dlg.Options();
    // The box shows the label, with the description in brackets, yet the options must hold the
    // bare path. Index 0 is the first found device because COM1's own default was found and added
    // no entry of its own.
    EXPECT_EQ(got.ports[0], kDetected[0].path);
    // The name was typed with a space on each side, and the spaces are trimmed.
    EXPECT_EQ(got.ports[3], kTyped);
    EXPECT_TRUE(got.keepDuplicates);
    // No message box may come up here, since nothing would answer it. All four names are well
    // formed, and being unplugged is no reason to refuse one.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The captures button opens the captures folder.
    QString opened;
    QStringList told;
    // The two function members stand in for the file manager and the message, so the click neither
    // starts a program nor blocks.
    dlg.openFolder = [&](const QString& folder) {
        opened = folder;
        return true;
    };
    dlg.showFolderMessage = [&](const QString& text) { told << text; };
    dlg.CapturesButton()->click();
    EXPECT_EQ(opened.toStdString(), CapturesFolder());
    EXPECT_TRUE(told.isEmpty());
    // The form says where the folder is, selectable, whatever opens it.
    auto* where = dlg.findChild<QLabel*>(QStringLiteral("capturesFolder"));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->text().toStdString(), CapturesFolder());
    EXPECT_TRUE(where->textInteractionFlags() & Qt::TextSelectableByMouse);

    // No file manager opened it: the message says where the folder is.
    dlg.openFolder = [](const QString&) { return false; };
    dlg.CapturesButton()->click();
    // The successful click before added nothing, so the single message comes from the failed one.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(QString::fromStdString(CapturesFolder()))) << told[0].toStdString();
}

TEST_F(Options, TheFolderMessageIsSelectableAndKeepsThePathWhole)
{
    // showFolderMessage is left as it is here, so the click brings up the real message box.
    COptionsDlg dlg(SOptions{}, kDetected);
    dlg.capturesFolder = QStringLiteral("/home/uživatel/.local/share/jizdopis/nahravani");
    dlg.openFolder = [](const QString&) { return false; };
    QString text;
    Qt::TextInteractionFlags flags;
    // The box blocks inside click(), so the timer has to be queued first; it fires in the box's
    // own event loop. Accepting the box is what lets click() return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                text = box->text();
                flags = box->textInteractionFlags();
                for (QAbstractButton* b : box->buttons())
                    EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
                box->accept();
            }
    });
    dlg.CapturesButton()->click();
    // The flags start out empty, so this also fails when no box was found.
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    // (The folder as the system writes it: backslashes on Windows.)
    EXPECT_TRUE(text.contains(QStringLiteral("<span style=\"white-space:nowrap\">") +
                              QDir::toNativeSeparators(dlg.capturesFolder) + QStringLiteral("</span>")))
        << text.toStdString();
}

// The new dialogs' buttons: "Storno", and no pictures on any of them.
TEST_F(Options, ButtonsSayStornoAndHaveNoPictures)
{
    COptionsDlg dlg(SOptions{}, kDetected);
    QStringList texts;
    // The search goes through nested children too, so buttons held by a button box are included.
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        texts << b->text();
        EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Storno")));
    EXPECT_TRUE(texts.contains(QStringLiteral("OK")));
}

TEST_F(Options, ABadDeviceKeepsTheFormOpen)
{
    COptionsDlg dlg(LoadOptions(), kDetected);
    // This name is wrong on both systems: it is neither COMn nor a path under /dev. The other
    // ports keep their loaded defaults, so only the second can be refused.
    dlg.PortBox(1)->setEditText(QStringLiteral("ttyUSB0"));
    QString warning;
    // Queued before accept(), which does not return until the warning is closed.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    dlg.accept();
    EXPECT_EQ(warning.toStdString(), kBadSecondPort);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

} // namespace
