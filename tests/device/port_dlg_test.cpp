// The port dialog answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "dialogs/qt_port_dlg.h"

#include "support/qt_test_app.h"
namespace {

// Qt needs its application object before any widget exists, so each test calls this before it
// builds a dialog.
QApplication& App() { return testenv::QtApp(); }

TEST(PortDlg, HasItsControlsAndNoCancel)
{
    App();
    CPortDlg dlg;
    EXPECT_EQ(dlg.m_port, -1);
    EXPECT_EQ(dlg.windowTitle(), "Port ?");
    auto* group = dlg.findChild<QGroupBox*>("1042");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title().toStdString(), "Komunikační port");
    for (int i = 0; i < 4; ++i) {
        // Controls are found by object name, which is a number here: 1034 is COM 1 and 1037 is COM
        // 4.
        auto* b = dlg.findChild<QRadioButton*>(QString::number(1034 + i));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString("COM %1").arg(i + 1));
    }
    const auto buttons = dlg.findChildren<QPushButton*>();
    // The single push button is what proves there is no Cancel. The check must stop the test, as
    // buttons[0] is read next.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
    EXPECT_TRUE(buttons[0]->isDefault());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(PortDlg, OkTakesTheChosenPort)
{
    App();
    for (int choice = 0; choice < 4; ++choice) {
        CPortDlg dlg;
        dlg.m_port = 0;
        // The timer is queued before Run and fires once the dialog's event loop is turning, so the
        // clicks reach an open dialog.
        QTimer::singleShot(0, &dlg, [&] {
            // Setting m_port to 0 before Run must show up as the first radio button being checked.
            EXPECT_TRUE(dlg.Button(0)->isChecked());
            dlg.Button(choice)->click();
            dlg.findChild<QPushButton*>("1")->click();
        });
        EXPECT_TRUE(dlg.Run());
        EXPECT_EQ(dlg.m_port, choice);
    }
}

TEST(PortDlg, TheCloseBoxKeepsThePortItOpenedWith)
{
    App();
    CPortDlg dlg;
    dlg.m_port = 0;
    QTimer::singleShot(0, &dlg, [&] {
        // The click changes the selection only. Without OK it must not reach m_port, which stays
        // 0.
        dlg.Button(3)->click();
        dlg.close(); // the close box
    });
    EXPECT_FALSE(dlg.Run());
    EXPECT_EQ(dlg.m_port, 0);
}

} // namespace
