// The options dialog: its rules and settings, and its Qt form offscreen.
#include <gtest/gtest.h>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new testenv::QtAppEnvironment);

const std::vector<SDetectedPort> kDetected = {
    {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0", "/dev/ttyUSB0", "FTDI FT232R USB UART"},
    {"/dev/ttyACM0", "/dev/ttyACM0", ""},
    {"/dev/ttyS0", "/dev/ttyS0", ""},
};

class Options : public ::testing::Test {
protected:
    void TearDown() override { std::remove(SettingsFilePath().c_str()); }
};

TEST_F(Options, LoadAndSaveShareTheToolsSettings)
{
    std::remove(SettingsFilePath().c_str());
    SOptions o = LoadOptions();
    EXPECT_EQ(o.ports, (std::array<std::string, 4>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}));
    EXPECT_FALSE(o.keepDuplicates);

    o.ports[0] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0";
    o.ports[2] = "/dev/ttyACM0";
    o.keepDuplicates = true;
    std::string error;
    ASSERT_TRUE(SaveOptions(o, &error)) << error;
    EXPECT_EQ(LoadOptions(), o);
    EXPECT_EQ(PortDevicePath("COM1"), o.ports[0]);
    EXPECT_TRUE(KeepDuplicatesSetting());
    const std::string text = testenv::ReadFile(SettingsFilePath());
    EXPECT_NE(text.find("[Download]\nKeepDuplicates=true\n"), std::string::npos) << text;
    // A port set back to its default loses its setting.
    o.ports[2] = "/dev/ttyS2";
    ASSERT_TRUE(SaveOptions(o));
    EXPECT_EQ(testenv::ReadFile(SettingsFilePath()).find("COM3"), std::string::npos);
}

TEST_F(Options, OkWantsADevicePathForEveryPort)
{
    SOptions o = LoadOptions();
    EXPECT_EQ(FindBadPort(o), -1);
#ifdef _WIN32
    // Windows names its ports COMn, or \\.\NAME.
    const std::vector<const char*> good = {"COM1", "COM12", "\\\\.\\COM12"};
    const std::vector<const char*> bad = {"", "/dev/ttyUSB0", "COM", "COM0", "COMX", "COM3\n"};
    const std::string text = "Zadejte u COM2 název sériového portu, například COM3.";
#else
    const std::vector<const char*> good = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI"};
    const std::vector<const char*> bad = {"", "ttyUSB0", "COM1", "/dev/ttyS0\n"};
    const std::string text = "Zadejte u COM2 cestu k zařízení sériového portu, například /dev/ttyUSB0.";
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
        EXPECT_EQ(FindBadPort(b, &message), 1) << name;
        EXPECT_EQ(message, text);
    }
}

TEST_F(Options, TheListOffersWhatIsFoundAndWhatIsSet)
{
    auto choices = PortChoices(kDetected, "/dev/ttyACM0");
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].path, kDetected[0].path);
    EXPECT_EQ(choices[0].label, kDetected[0].path + " (/dev/ttyUSB0, FTDI FT232R USB UART)");
    // A device that is not there now (unplugged, or typed) comes first.
    choices = PortChoices(kDetected, "/dev/ttyUSB7");
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].path, "/dev/ttyUSB7");
    EXPECT_EQ(choices[0].label, "/dev/ttyUSB7");
}

TEST_F(Options, TheFormShowsChoosesAndTypes)
{
    SOptions o;
    o.ports = {"/dev/ttyS0", "/dev/ttyUSB7", "/dev/ttyS2", "/dev/ttyS3"};
    COptionsDlg dlg(o, kDetected);
    EXPECT_EQ(dlg.windowTitle(), "Možnosti");
    EXPECT_EQ(dlg.Options(), o);
    EXPECT_EQ(dlg.PortBox(0)->currentText().toStdString(), "/dev/ttyS0");
    EXPECT_EQ(dlg.PortBox(1)->currentText().toStdString(), "/dev/ttyUSB7");
    EXPECT_EQ(dlg.PortBox(2)->currentText().toStdString(), "/dev/ttyS2"); // set but not found: first in its list
    EXPECT_EQ(dlg.KeepDuplicatesBox()->text().toStdString(), "Nahrát i cesty, které už kniha jízd obsahuje");

    // Chosen from the list, typed, and the option ticked.
    dlg.PortBox(0)->setCurrentIndex(0);
    dlg.PortBox(3)->setEditText(QStringLiteral(" /dev/ttyUSB3 "));
    dlg.KeepDuplicatesBox()->setChecked(true);
    const SOptions got = dlg.Options();
    EXPECT_EQ(got.ports[0], kDetected[0].path);
    EXPECT_EQ(got.ports[3], "/dev/ttyUSB3");
    EXPECT_TRUE(got.keepDuplicates);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The captures button opens the captures folder.
    QString opened;
    QStringList told;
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
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(QString::fromStdString(CapturesFolder()))) << told[0].toStdString();
}

TEST_F(Options, TheFolderMessageIsSelectableAndKeepsThePathWhole)
{
    COptionsDlg dlg(SOptions{}, kDetected);
    dlg.capturesFolder = QStringLiteral("/home/uživatel/.local/share/jizdopis/nahravani");
    dlg.openFolder = [](const QString&) { return false; };
    QString text;
    Qt::TextInteractionFlags flags;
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
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    EXPECT_TRUE(text.contains(QStringLiteral("<span style=\"white-space:nowrap\">"
                                             "/home/uživatel/.local/share/jizdopis/nahravani</span>")))
        << text.toStdString();
}

// The new dialogs' buttons: "Storno", and no pictures on any of them.
TEST_F(Options, ButtonsSayStornoAndHaveNoPictures)
{
    COptionsDlg dlg(SOptions{}, kDetected);
    QStringList texts;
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
    dlg.PortBox(1)->setEditText(QStringLiteral("ttyUSB0"));
    QString warning;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    dlg.accept();
    EXPECT_EQ(warning.toStdString(), "Zadejte u COM2 cestu k zařízení sériového portu, například /dev/ttyUSB0.");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

} // namespace
