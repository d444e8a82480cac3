// The Qt dialogs of the journey commands, offscreen.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/journey_edit.h"
#include "dialogs/qt_ddx.h"
#include "dialogs/qt_dialogs.h"
#include "dialogs/qt_export_dlg.h"
#include "dialogs/qt_frame.h"
#include "dialogs/qt_journey_dialogs.h"
#include "model/car.h"
#include "model/history.h"
#include "view/car_info.h"

#include "support/qt_test_app.h"
namespace {

// The tests drive the journey, configuration, info and export dialogs the way a user would, with
// real key and mouse events. Some open a dialog directly with Open, set its m_data first and read
// it back after OK. Others go through a dialog runner and a CCar, where the call blocks in a modal
// loop; there WhenOpen must be called first, to queue the user's actions. Warnings replaces the
// message function while it lives, so a refused field is recorded as text and does not block.
// Dialog text is Unicode, while the data behind it holds single bytes of the Windows-1250 code
// page.
[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new testenv::QtAppEnvironment);

// Turns a local date and time into the stored form of a start, so expected values follow the same
// conversion as the program. A failed conversion is reported and gives 0.
std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

// Collects the warnings instead of showing message boxes.
class Warnings {
public:
    // The installed function holds `this`, so the object must stay where it was made and outlive
    // each dialog action that may warn.
    Warnings()
    {
        m_old = ddx::SetMessageFunction([this](QWidget*, const QString& text) { texts.push_back(text.toStdString()); });
    }
    // Puts the earlier function back, so objects of this class must end in the reverse order of
    // their making, as locals in nested scopes do.
    ~Warnings() { ddx::SetMessageFunction(std::move(m_old)); }
    std::vector<std::string> texts;

private:
    // The function that was set before; moved out once, in the destructor.
    ddx::MessageFunction m_old;
};

// Shows a dialog and makes it the active window, as exec() would.
void Open(QDialog& dialog)
{
    // show() returns at once, unlike exec(), so the test itself goes on to act on the dialog and
    // look at it.
    dialog.show();
    // Focus and key events depend on the active window, and no window manager is there to choose
    // it on the offscreen platform.
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    // ASSERT leaves only this helper. The calling test goes on after a failure, so its focus
    // checks may then fail as well.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// The control that has the keyboard focus: a picker for its inner edit.
bool HasFocus(QWidget* control)
{
    // A date or time picker gives the focus to the line edit inside it, hence the look at
    // ancestors. No focus at all counts as false.
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

// Runs `user` on the modal dialog of type D once it has opened.
template <class D>
void WhenOpen(std::function<void(D&)> user)
{
    // The function is copied into the timer's closure because this call returns before the timer
    // fires, which happens in the event loop of the modal dialog opened next. `user` has to close
    // that dialog, or the blocking call does not come back.
    QTimer::singleShot(0, [user]() {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        QApplication::setActiveWindow(dialog);
        // A failed ASSERT here ends the lambda only, before `user` has run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        user(*dialog);
    });
}

class QtDialogs : public ::testing::Test {};

// Values that pass all of the dialog's checks, so a test can spoil one field and know that the
// refusal comes from it.
CNewJrnDlgData SampleJourney()
{
    CNewJrnDlgData d;
    // The literal is split after \xc8 because a hex escape takes in all hex digits that follow,
    // and the next letter, e, is one.
    d.m_destination = "\xc8" "esk\xe9 Bud\xec" "jovice"; // České Budějovice
    d.m_driver = "Jan Nov\xe1k";
    d.m_hours = 2;
    d.m_minutes = 15;
    d.m_distance = 143;
    d.m_time = CTime(2024, 5, 14, 7, 30, 0);
    // Both members hold the full date and time: the time picker shows one half, the date picker
    // the other.
    d.m_date = d.m_time;
    return d;
}

TEST_F(QtDialogs, NewJourneyOpensWithItsValuesAndOkFocused)
{
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nová cesta"));
    EXPECT_EQ(dlg.m_destination->text(), QStringLiteral("České Budějovice"));
    EXPECT_EQ(dlg.m_driver->text(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(dlg.m_hours->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.m_minutes->text(), QStringLiteral("15"));
    EXPECT_EQ(dlg.m_distance->text(), QStringLiteral("143"));
    EXPECT_EQ(dlg.m_time->time(), QTime(7, 30));
    EXPECT_EQ(dlg.m_date->date(), QDate(2024, 5, 14));
    EXPECT_EQ(dlg.m_destination->maxLength(), 25);
    EXPECT_EQ(dlg.m_driver->maxLength(), 20);
    EXPECT_TRUE(dlg.m_date->calendarPopup());
    EXPECT_FALSE(dlg.m_time->calendarPopup());
    // The lowest and highest dates the picker offers; the refusal message for a date names the
    // same two days.
    EXPECT_EQ(dlg.m_date->minimumDate(), QDate(1970, 1, 2));
    EXPECT_EQ(dlg.m_date->maximumDate(), QDate(2037, 12, 31));
    EXPECT_TRUE(dlg.m_ok->isDefault());
    EXPECT_TRUE(HasFocus(dlg.m_ok));

    // Enter accepts the values shown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // What was shown as Unicode comes back as the very bytes that went in.
    EXPECT_EQ(dlg.m_data.m_destination, "\xc8" "esk\xe9 Bud\xec" "jovice");
    EXPECT_EQ(dlg.m_data.m_hours, 2);
    EXPECT_EQ(dlg.m_data.m_distance, 143);
    // The date picker shows no time, yet 7:30 is still there after OK: only the date part of the
    // value is replaced.
    EXPECT_EQ(dlg.m_data.m_date, CTime(2024, 5, 14, 7, 30, 0));
}

TEST_F(QtDialogs, TabOrderFollowsTheTemplate)
{
    // OK stands at both ends of the list, as nine controls and a tenth step show that the chain
    // closes. Distance comes before hours and minutes.
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    const std::vector<QWidget*> order = {dlg.m_ok,    dlg.m_cancel, dlg.m_destination, dlg.m_driver, dlg.m_distance,
                                         dlg.m_hours, dlg.m_minutes, dlg.m_time,       dlg.m_date,   dlg.m_ok};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(HasFocus(order[i])) << "step " << i;
        // One Tab must leave a picker as a whole. QDateTimeEdit by itself uses Tab to walk through
        // its sections, which would put the steps after it out of line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    CConfigDlg config;
    // The working hours are set to plain valid times; the tab walk itself changes no value.
    config.m_data.m_workFrom = CTime(2000, 1, 1, 8, 0, 0);
    config.m_data.m_workTo = CTime(2000, 1, 1, 15, 30, 0);
    Open(config);
    const std::vector<QWidget*> order2 = {config.m_ok,       config.m_cancel,   config.m_workFrom, config.m_workTo,
                                          config.m_saturday, config.m_sunday,   config.m_plate,    config.m_ok};
    for (std::size_t i = 0; i < order2.size(); ++i) {
        EXPECT_TRUE(HasFocus(order2[i])) << "config step " << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(QtDialogs, BadFieldKeepsTheDialogOpenWithTheFieldFocusedAndSelected)
{
    // The field is given as a function because each case makes a dialog of its own, so the control
    // does not exist yet when the table is built.
    struct Case {
        std::function<QLineEdit*(CNewJrnDlg&)> field;
        const char* text;
        const char* message;
    };
    // Two kinds of refusal: text that is no integer, and an integer outside the range. 24, 60 and
    // 10001 are each the first value too high. "-0" falls under the first kind although its value
    // would be in range, and so do an empty field, a lone sign and a number with words after it.
    const Case cases[] = {
        {[](CNewJrnDlg& d) { return d.m_hours; }, "24", "Please enter an integer between 0 and 23."},
        {[](CNewJrnDlg& d) { return d.m_hours; }, "-0", "Please enter an integer."},
        {[](CNewJrnDlg& d) { return d.m_hours; }, "", "Please enter an integer."},
        {[](CNewJrnDlg& d) { return d.m_minutes; }, "5 min", "Please enter an integer."},
        {[](CNewJrnDlg& d) { return d.m_minutes; }, "60", "Please enter an integer between 0 and 59."},
        {[](CNewJrnDlg& d) { return d.m_distance; }, "10001", "Please enter an integer between 0 and 10000."},
        {[](CNewJrnDlg& d) { return d.m_distance; }, "+", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the list holds the messages of that case alone and exactly
        // one is expected.
        Warnings warnings;
        CNewJrnDlg dlg;
        dlg.m_data = SampleJourney();
        Open(dlg);
        QLineEdit* edit = c.field(dlg);
        edit->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
        ASSERT_EQ(warnings.texts, std::vector<std::string>{c.message}) << c.text;
        EXPECT_TRUE(dlg.isVisible()) << c.text;
        EXPECT_TRUE(HasFocus(edit)) << c.text;
        // The whole text is selected, so typing replaces the bad value at once. In the empty case
        // both sides are empty.
        EXPECT_EQ(edit->selectedText(), edit->text()) << c.text;
        // In the cases that spoil the hours, this shows that a refused OK does not write into
        // m_data.
        EXPECT_EQ(dlg.m_data.m_hours, 2) << "nothing taken back";
        dlg.reject();
    }
}

TEST_F(QtDialogs, TextThatTheCodePageCannotHoldIsRefused)
{
    // The snowman has no byte in the code page. OK refuses it with a message naming the character
    // by its code point, where a silent conversion would lose it.
    Warnings warnings;
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    dlg.m_driver->setText(QStringLiteral("Jan ☃"));
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_NE(warnings.texts[0].find("U+2603"), std::string::npos);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(HasFocus(dlg.m_driver));
    EXPECT_EQ(dlg.m_driver->selectedText(), QStringLiteral("Jan ☃"));
}

TEST_F(QtDialogs, TextEditsAreLimitedWhileTyping)
{
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    dlg.m_destination->clear();
    // The letter is sent as the text of an event with an unknown key. Thirty are typed and 25
    // stay, so the limit counts characters; in UTF-8 each of these letters takes two bytes.
    for (int i = 0; i < 30; ++i)
        QTest::sendKeyEvent(QTest::Click, dlg.m_destination, Qt::Key_unknown, QStringLiteral("ř"), Qt::NoModifier);
    EXPECT_EQ(dlg.m_destination->text(), QString(25, QChar(u'ř')));
    dlg.m_driver->clear();
    QTest::keyClicks(dlg.m_driver, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // Of the 26 letters typed, the first 20 stay.
    EXPECT_EQ(dlg.m_driver->text().size(), 20);
    // The number fields take any character; OK decides.
    dlg.m_hours->clear();
    QTest::keyClicks(dlg.m_hours, QStringLiteral(" 7x"));
    // The space and the letter both stay in the field, so no validator filters the typing.
    EXPECT_EQ(dlg.m_hours->text(), QStringLiteral(" 7x"));
}

TEST_F(QtDialogs, AStartOutsideThePickersRangeIsShownAndRefused)
{
    Warnings warnings;
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    // Later than the picker's last day, 31 December 2037, as data from elsewhere may be.
    dlg.m_data.m_date = CTime(2045, 3, 1, 12, 0, 0);
    Open(dlg);
    // A date picker normally pulls a value beyond its maximum back to it. The user would then see,
    // and could accept, a date that the journey does not have.
    EXPECT_EQ(dlg.m_date->date(), QDate(2045, 3, 1)) << "shown as it is, not moved into the range";
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    ASSERT_EQ(warnings.texts, std::vector<std::string>{"Please enter a date between 02.01.1970 and 31.12.2037."});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(HasFocus(dlg.m_date));
    // The same dialog takes the corrected date, so a refusal leaves nothing behind that blocks the
    // next OK.
    dlg.m_date->setDate(QDate(2030, 3, 1));
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_data.m_date.GetYear(), 2030);
}

TEST_F(QtDialogs, CalendarDropsDownAlignedToTheRightEdge)
{
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    // A click on the drop-down arrow at the control's right end.
    QTest::mouseClick(dlg.m_date, Qt::LeftButton, Qt::NoModifier,
                      QPoint(dlg.m_date->width() - 4, dlg.m_date->height() / 2));
    // The calendar sits inside a popup window of its own, and it is that window's place that
    // counts.
    QWidget* popup = dlg.m_date->calendarWidget()->window();
    ASSERT_TRUE(popup->isVisible());
    // The bottom right corner of the control in screen coordinates, the same system in which the
    // popup's geometry is given.
    const QPoint controlRight = dlg.m_date->mapToGlobal(QPoint(dlg.m_date->width(), dlg.m_date->height()));
    // QRect::right() is the last pixel inside, left + width - 1. A popup at 100 that is 200 wide
    // has right() 299, and its edge is at 300, hence the + 1.
    EXPECT_EQ(popup->geometry().right() + 1, controlRight.x());
    EXPECT_EQ(popup->geometry().top(), controlRight.y());
    popup->hide();
}

TEST_F(QtDialogs, ControlsStandAtTheirTemplatePlaces)
{
    // In a fixed font, whose dialog units are 2 pixels across and 15 / 8
    // down, every control stands at its template place in pixels.
#ifdef _WIN32
    GTEST_SKIP() << "the font's pixels are those of FreeType on Linux";
#endif
    // Must exist before the dialogs are made and stay until the end, since their sizes are worked
    // out from the font.
    testenv::ScopedDialogFont font;
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    // The places below all rest on these two base sizes, so the test stops here if the font
    // differs. A unit is 8 / 4 = 2 pixels across and 15 / 8 down: 50 units across make 100 pixels,
    // and 14 down make 26.25, which fits the 100 by 26 buttons.
    ASSERT_EQ(ddx::CDialogUnits(dlg.font()).BaseX(), 8);
    ASSERT_EQ(ddx::CDialogUnits(dlg.font()).BaseY(), 15);
    EXPECT_EQ(dlg.size(), QSize(470, 328));
    EXPECT_EQ(dlg.m_ok->geometry(), QRect(98, 281, 100, 26));
    EXPECT_EQ(dlg.m_cancel->geometry(), QRect(262, 279, 100, 26));
    EXPECT_EQ(dlg.m_destination->geometry(), QRect(126, 13, 330, 26));
    EXPECT_EQ(dlg.m_driver->geometry(), QRect(126, 47, 330, 26));
    EXPECT_EQ(dlg.m_distance->geometry(), QRect(126, 83, 80, 26));
    EXPECT_EQ(dlg.m_hours->geometry(), QRect(126, 118, 80, 26));
    EXPECT_EQ(dlg.m_minutes->geometry(), QRect(250, 118, 80, 26));
    EXPECT_EQ(dlg.m_time->geometry(), QRect(126, 182, 198, 28));
    EXPECT_EQ(dlg.m_date->geometry(), QRect(126, 221, 200, 28));
    EXPECT_EQ(dlg.m_startGroup->geometry(), QRect(78, 158, 298, 105));
    // The labels of the edits at their places too.
    const struct {
        const char* text;
        int x, y;
    } labels[] = {{"Cíl cesty:", 62, 19}, {"Jméno řidiče:", 36, 53}, {"Ujetá vzdálenost:", 14, 88}, {"Doba jízdy:", 50, 124}};
    for (const auto& l : labels) {
        QLabel* label = nullptr;
        // The labels are found by the text they show, so a changed text leaves the pointer null
        // and the ASSERT below names the missing one.
        for (QLabel* c : dlg.findChildren<QLabel*>())
            if (c->text() == QString::fromUtf8(l.text))
                label = c;
        ASSERT_NE(label, nullptr) << l.text;
        EXPECT_EQ(label->pos(), QPoint(l.x, l.y)) << l.text;
    }
    EXPECT_EQ(dlg.m_startGroup->title(), QStringLiteral("Čas vyjetí"));

    CConfigDlg config;
    Open(config);
    EXPECT_EQ(config.size(), QSize(434, 199));
    EXPECT_EQ(config.m_ok->geometry(), QRect(316, 13, 100, 26));
    EXPECT_EQ(config.m_cancel->geometry(), QRect(316, 45, 100, 26));
    EXPECT_EQ(config.m_workFrom->geometry(), QRect(34, 32, 200, 28));
    EXPECT_EQ(config.m_workTo->geometry(), QRect(34, 71, 200, 28));
    EXPECT_EQ(config.m_workGroup->geometry(), QRect(14, 13, 248, 154));
    // The check boxes are compared by position alone, which leaves their width free to follow the
    // text.
    EXPECT_EQ(config.m_saturday->pos(), QPoint(38, 114));
    EXPECT_EQ(config.m_sunday->pos(), QPoint(38, 137));
    EXPECT_EQ(config.m_plate->geometry(), QRect(308, 137, 80, 26));

    CInfoJourney info;
    Open(info);
    EXPECT_EQ(info.size(), QSize(394, 323));
    EXPECT_EQ(info.m_ok->geometry(), QRect(22, 263, 356, 47));
    // The info texts vary in length, so just their corners are fixed.
    EXPECT_EQ(info.m_destination->geometry().topLeft(), QPoint(22, 71));
    EXPECT_EQ(info.m_end->geometry().topLeft(), QPoint(22, 223));
}

// No text is cut off and no label runs into a control: every label and
// check box is as wide as its text and lies inside the dialog, clear of the
// edits, pickers and buttons.
void ExpectTidy(QDialog& dlg)
{
    const QRect inside(QPoint(0, 0), dlg.size());
    // geometry() is relative to the parent, so only direct children can be compared with each
    // other and with the dialog's own rectangle.
    const auto labels = dlg.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<QWidget*> controls;
    // Taking direct children also leaves out the line edit inside a picker, which would otherwise
    // be measured in the picker's coordinates.
    for (QWidget* w : dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPushButton*>(w) ||
            qobject_cast<QCheckBox*>(w))
            controls.push_back(w);
    for (QLabel* label : labels) {
        const QString text = label->text();
        // A label without text has nothing that could be cut off or run into a control.
        if (text.isEmpty())
            continue;
        // sizeHint() is the room the text needs in the current font; a narrower label would cut
        // it.
        EXPECT_GE(label->width(), label->sizeHint().width()) << text.toStdString();
        EXPECT_TRUE(inside.contains(label->geometry())) << text.toStdString();
        for (QWidget* c : controls)
            EXPECT_FALSE(label->geometry().intersects(c->geometry()))
                << text.toStdString() << " runs into " << c->metaObject()->className();
    }
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>()) {
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        EXPECT_TRUE(inside.contains(box->geometry())) << box->text().toStdString();
    }
    for (QWidget* c : controls)
        EXPECT_TRUE(inside.contains(c->geometry())) << c->metaObject()->className();
}

TEST_F(QtDialogs, LayoutIsTidy)
{
#ifdef _WIN32
    // Pixel places measured with the fonts of the Linux build: Qt's
    // offscreen platform under Wine measures the same text otherwise.
    GTEST_SKIP() << "pixel layout checked on Linux";
#endif
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    ExpectTidy(dlg);
    CConfigDlg config;
    Open(config);
    ExpectTidy(config);
}

TEST_F(QtDialogs, AddThroughTheRunnerReachesTheCar)
{
    CCar car;
    auto runner = CreateQtDialogRunner(nullptr);
    // Queued before AddJourney, which blocks until the dialog is closed.
    WhenOpen<CNewJrnDlg>([](CNewJrnDlg& d) {
        EXPECT_EQ(d.m_destination->text(), QStringLiteral("Vzorova cesta"));
        EXPECT_EQ(d.m_driver->text(), QStringLiteral("Ridic Vzorovy"));
        EXPECT_EQ(d.m_hours->text(), QStringLiteral("0"));
        EXPECT_TRUE(HasFocus(d.m_ok));
        d.m_destination->setText(QStringLiteral("Žďár nad Sázavou"));
        d.m_driver->setText(QStringLiteral("Řehoř"));
        // The number fields allow spaces around the number and a leading zero: " 1 " hours and
        // "05" minutes give 60 + 5 = 65 minutes below.
        d.m_hours->setText(QStringLiteral(" 1 "));
        d.m_minutes->setText(QStringLiteral("05"));
        d.m_distance->setText(QStringLiteral("77"));
        // The 45 seconds must not reach the journey: the start expected below is exactly 7:30.
        d.m_time->setTime(QTime(7, 30, 45));
        // On this day clocks in Central Europe go back an hour at night. A start worked out there
        // as midnight plus seven and a half hours would come out an hour early.
        d.m_date->setDate(QDate(2024, 10, 27));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
    });
    ASSERT_TRUE(car.AddJourney(*runner));
    ASSERT_EQ(car.m_journeys.GetCount(), 1);
    const CJourney* j = car.m_journeys.GetAt(0);
    // Each accented letter is now one byte of the code page, converted on the way from the edit to
    // the data.
    EXPECT_EQ(j->m_destination, "\x8e\xef\xe1r nad S\xe1zavou");
    EXPECT_EQ(j->m_driver, "\xd8" "eho\xf8");
    EXPECT_EQ(j->m_duration, 65u);
    EXPECT_EQ(j->m_distance, 77u);
    EXPECT_EQ(j->m_start, Start(2024, 10, 27, 7, 30));
    EXPECT_EQ(j->m_type, 'J');
    EXPECT_EQ(car.m_count, 1);
}

// "Nová cesta" with a start in the closed period: OK is refused while the
// dialog stays open with what was typed; a start after it is then taken.
TEST_F(QtDialogs, ANewJourneyInTheClosedPeriodIsRefusedWhileTheDialogStaysOpen)
{
    Warnings warnings;
    CCar car;
    std::string message;
    // The last closed day is 30 June, so 12 June below is refused and 2 July is the first try that
    // passes.
    ASSERT_TRUE(ClosePeriod(car, "2024-06-30", message)) << message;
    auto runner = CreateQtDialogRunner(nullptr);
    WhenOpen<CNewJrnDlg>([](CNewJrnDlg& d) {
        d.m_destination->setText(QStringLiteral("Jihlava"));
        d.m_distance->setText(QStringLiteral("87"));
        d.m_date->setDate(QDate(2024, 6, 12));
        d.m_time->setTime(QTime(9, 30));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
        // Checked inside the callback, because the dialog is gone once AddJourney has returned.
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(HasFocus(d.m_date));
        EXPECT_EQ(d.m_destination->text(), QStringLiteral("Jihlava"));
        d.m_date->setDate(QDate(2024, 7, 2));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
    });
    std::string refusal;
    ASSERT_TRUE(car.AddJourney(*runner, &refusal));
    // The refusal was shown as a warning while the dialog was open. The journey was added in the
    // end, so the caller has nothing left to report.
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_NE(warnings.texts[0].find("Období do 30. 6. 2024 je uzavřené"), std::string::npos) << warnings.texts[0];
    ASSERT_EQ(car.m_journeys.GetCount(), 1);
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_start, Start(2024, 7, 2, 9, 30));
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_distance, 87u);
}

TEST_F(QtDialogs, EditOfADownloadedJourneyIsRefusedUntilInRange)
{
    Warnings warnings;
    CCar car;
    auto j = std::make_unique<CJourney>(Start(2024, 6, 1, 6, 0));
    j->m_type = 'S';
    j->m_destination = "Praha";
    // 24 * 60 + 5 = 1445 minutes, shown as 24 hours and 5 minutes. Hours go up to 23 and the
    // distance up to 10000, so this journey breaks both limits before anything is typed.
    j->m_duration = 24 * 60 + 5;
    j->m_distance = 12000;
    // The car takes over the journey here, and `j` is empty afterwards.
    car.InsertSorted(std::move(j));
    car.Recount();
    // EditJourney works on the selected journey, so the index has to be set after the insertion.
    car.m_selected = 0;
    auto runner = CreateQtDialogRunner(nullptr);
    WhenOpen<CNewJrnDlg>([&warnings](CNewJrnDlg& d) {
        EXPECT_EQ(d.m_hours->text(), QStringLiteral("24"));
        EXPECT_EQ(d.m_minutes->text(), QStringLiteral("5"));
        EXPECT_EQ(d.m_distance->text(), QStringLiteral("12000"));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        // Hours and distance are both out of range, yet one field is refused at a time, and the
        // hours come first although Tab reaches the distance earlier.
        EXPECT_TRUE(HasFocus(d.m_hours));
        d.m_hours->setText(QStringLiteral("23"));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(HasFocus(d.m_distance));
        EXPECT_EQ(d.m_distance->selectedText(), QStringLiteral("12000"));
        d.m_distance->setText(QStringLiteral("10000"));
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
        EXPECT_EQ(warnings.texts.size(), 2u);
    });
    ASSERT_TRUE(car.EditJourney(*runner));
    EXPECT_EQ(warnings.texts, (std::vector<std::string>{"Please enter an integer between 0 and 23.",
                                                        "Please enter an integer between 0 and 10000."}));
    // The minutes stay as they were: 23 * 60 + 5 = 1385.
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_duration, 23u * 60 + 5);
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_distance, 10000u);
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_start, Start(2024, 6, 1, 6, 0));
}

TEST_F(QtDialogs, CancelLeavesTheJourneyAsItWas)
{
    CCar car;
    auto j = std::make_unique<CJourney>(Start(2024, 6, 1, 6, 0));
    j->m_type = 'P';
    j->m_pause = "Brno_0:10";
    car.InsertSorted(std::move(j));
    car.Recount();
    car.m_selected = 0;
    // A copy of the journey, not a pointer to it; otherwise the comparison after Cancel would set
    // the journey against itself.
    const CJourney before = *car.m_journeys.GetAt(0);
    auto runner = CreateQtDialogRunner(nullptr);
    WhenOpen<CNewJrnDlg>([](CNewJrnDlg& d) {
        d.m_destination->setText(QStringLiteral("changed"));
        QTest::mouseClick(d.m_cancel, Qt::LeftButton);
    });
    // Cancel is passed on as false, so a caller can tell that nothing changed.
    EXPECT_FALSE(car.EditJourney(*runner));
    EXPECT_EQ(*car.m_journeys.GetAt(0), before);
    EXPECT_EQ(car.m_selected, 0);
}

TEST_F(QtDialogs, ConfigOpensWithTheNewCarsSettings)
{
    CCar car;
    auto runner = CreateQtDialogRunner(nullptr);
    WhenOpen<CConfigDlg>([](CConfigDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Konfigurace programu"));
        EXPECT_EQ(d.m_workFrom->time(), QTime(8, 0));
        EXPECT_EQ(d.m_workTo->time(), QTime(15, 30));
        EXPECT_EQ(d.m_saturday->checkState(), Qt::Unchecked);
        EXPECT_EQ(d.m_sunday->checkState(), Qt::Unchecked);
        EXPECT_EQ(d.m_plate->text(), QStringLiteral("ABC1234"));
        EXPECT_EQ(d.m_plate->maxLength(), 7);
        EXPECT_TRUE(HasFocus(d.m_ok));
        // One click takes the box from unticked to ticked, stored as 1.
        QTest::mouseClick(d.m_saturday, Qt::LeftButton);
        d.m_workFrom->setTime(QTime(6, 45));
        // Seven characters with the space, which is exactly the limit of the field.
        d.m_plate->setText(QStringLiteral("5B1 ŽŠ2"));
        QTest::keyClick(d.m_ok, Qt::Key_Return);
    });
    car.Configure(*runner);
    EXPECT_EQ(car.m_saturday, 1);
    EXPECT_EQ(car.m_sunday, 0);
    // The picker gives only hours and minutes, and they are put onto the date the value already
    // had.
    EXPECT_EQ(car.m_workFrom, CTime(2000, 1, 1, 6, 45, 0)) << "the date part is kept";
    EXPECT_EQ(car.m_workTo, CTime(2000, 1, 1, 15, 30, 0));
    // The literal is split before the 2, which would otherwise be read as a further digit of the
    // hex escape.
    EXPECT_EQ(car.m_plate, "5B1 \x8e\x8a" "2");
}

TEST_F(QtDialogs, ConfigCancelledLeavesTheCar)
{
    CCar car;
    auto runner = CreateQtDialogRunner(nullptr);
    // Three kinds of control are changed, a check box, an edit and a picker, so that Cancel is
    // seen to drop each of them.
    WhenOpen<CConfigDlg>([](CConfigDlg& d) {
        QTest::mouseClick(d.m_sunday, Qt::LeftButton);
        d.m_plate->setText(QStringLiteral("X"));
        d.m_workTo->setTime(QTime(1, 0));
        QTest::mouseClick(d.m_cancel, Qt::LeftButton);
    });
    car.Configure(*runner);
    EXPECT_EQ(car.m_sunday, 0);
    EXPECT_EQ(car.m_plate, "ABC1234");
    EXPECT_EQ(car.m_workTo, CTime(2000, 1, 1, 15, 30, 0));
}

TEST_F(QtDialogs, PlateTooLongIsRefusedWithTheTextSelected)
{
    Warnings warnings;
    CConfigDlg dlg;
    dlg.m_data.m_workFrom = CTime(2000, 1, 1, 8, 0, 0);
    dlg.m_data.m_workTo = CTime(2000, 1, 1, 15, 30, 0);
    dlg.m_data.m_plate = "ABC12345"; // eight characters, as a file may hold
    Open(dlg);
    // A line edit cuts text longer than its maxLength. The limit must not apply that way to a
    // stored value, or opening the dialog and pressing OK would shorten the plate unnoticed.
    EXPECT_EQ(dlg.m_plate->text(), QStringLiteral("ABC12345")) << "shown whole";
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_EQ(warnings.texts, std::vector<std::string>{"Please enter no more than 7 characters."});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(HasFocus(dlg.m_plate));
    EXPECT_EQ(dlg.m_plate->selectedText(), QStringLiteral("ABC12345"));
    EXPECT_EQ(dlg.m_data.m_plate, "ABC12345");
    // An empty plate is accepted: the check has an upper limit and no lower one.
    dlg.m_plate->setText(QString());
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_data.m_plate, "");
}

TEST_F(QtDialogs, StoredFlagsShowAsCheckStatesAndComeBack)
{
    struct Case {
        int flag;
        Qt::CheckState shown;
        int back; // after OK without touching the box
    };
    // The stored numbers are not those of Qt::CheckState, where partly ticked is 1 and ticked is
    // 2, so a plain cast would swap the two. A flag outside 0 to 2 shows as unticked, and OK then
    // stores 0: 3 becomes 0 even though the box was not touched.
    const Case cases[] = {{0, Qt::Unchecked, 0}, {1, Qt::Checked, 1}, {2, Qt::PartiallyChecked, 2},
                          {3, Qt::Unchecked, 0}, {-1, Qt::Unchecked, 0}};
    for (const Case& c : cases) {
        CConfigDlg dlg;
        dlg.m_data.m_workFrom = CTime(2000, 1, 1, 8, 0, 0);
        dlg.m_data.m_workTo = CTime(2000, 1, 1, 15, 30, 0);
        dlg.m_data.m_saturday = c.flag;
        Open(dlg);
        EXPECT_EQ(dlg.m_saturday->checkState(), c.shown) << c.flag;
        QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_data.m_saturday, c.back) << c.flag;
    }
}

TEST_F(QtDialogs, EnterInAPickerAccepts)
{
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney();
    Open(dlg);
    dlg.m_time->setFocus();
    dlg.m_time->setTime(QTime(9, 45));
    // The key goes to whatever has the focus inside the picker. It has to get through to the
    // dialog's default button and bring the new time with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_data.m_time.GetHour(), 9);
    EXPECT_EQ(dlg.m_data.m_time.GetMinute(), 45);
}

// Clicks into the middle of the first place of `part` in a picker's text.
void ClickInto(QAbstractSpinBox* picker, const QString& part)
{
    auto* line = picker->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QString text = line->text();
    // The first match counts, so `part` must not occur earlier in the text: "30" finds the minutes
    // in 07:30.
    const int at = text.indexOf(part);
    ASSERT_GE(at, 0) << text.toStdString() << " holds no " << part.toStdString();
    const QFontMetrics fm(line->font());
    // The margins, then the width of the text before `part`, then half the width of `part`. With
    // 40 pixels before it and 20 for the part, the click lands 50 pixels into the text, well away
    // from the neighbouring fields.
    const int x = line->contentsMargins().left() + line->textMargins().left() + 2 +
                  fm.horizontalAdvance(text.left(at)) + fm.horizontalAdvance(part) / 2;
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
}

TEST_F(QtDialogs, TypingIntoAClickedFieldOfAPickerReplacesIt)
{
    CNewJrnDlg dlg;
    dlg.m_data = SampleJourney(); // 14 May 2024, 07:30
    Open(dlg);
    // The click puts the cursor inside the year, not before it. Typing must still replace all four
    // digits, and leave the day and month alone.
    ClickInto(dlg.m_date, QStringLiteral("2024"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2004"));
    EXPECT_EQ(dlg.m_date->date(), QDate(2004, 5, 14));

    ClickInto(dlg.m_time, QStringLiteral("30"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("45"));
    EXPECT_EQ(dlg.m_time->time(), QTime(7, 45));

    // OK also has to take over a value that was typed moments ago.
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_data.m_date.GetYear(), 2004);
    EXPECT_EQ(dlg.m_data.m_time.GetMinute(), 45);

    // The working-time pickers of the configuration must behave the same way.
    CConfigDlg config;
    config.m_data.m_workTo = CTime(2000, 1, 1, 15, 30, 0);
    Open(config);
    ClickInto(config.m_workTo, QStringLiteral("30"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    EXPECT_EQ(config.m_workTo->time(), QTime(15, 10));
}

// "Exportovat cesty": the format and the journeys are two choices of their
// own; CSV and all journeys to begin with, and choosing the period leaves
// the format as it was.
TEST_F(QtDialogs, ExportStartsWithCsvAndKeepsTheFormatWhenThePeriodIsChosen)
{
    // The day given here sets the period first offered: 15 March 2024 leads to the whole month, 1
    // to 31 March.
    CExportDlg dlg(nullptr, CDate{2024, 3, 15});
    Open(dlg);
    EXPECT_TRUE(dlg.CsvButton()->isChecked());
    EXPECT_FALSE(dlg.JsonButton()->isChecked());
    EXPECT_TRUE(dlg.AllButton()->isChecked());
    EXPECT_EQ(dlg.Format(), ExportFormat::Csv);
    // With all journeys chosen, the period has no bounds and its pickers are disabled.
    EXPECT_TRUE(dlg.Period().IsAll());
    EXPECT_FALSE(dlg.FromPicker()->isEnabled());

    QTest::mouseClick(dlg.PeriodButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.PeriodButton()->isChecked());
    EXPECT_TRUE(dlg.CsvButton()->isChecked());
    EXPECT_TRUE(dlg.FromPicker()->isEnabled());
    EXPECT_EQ(dlg.Period().from, (CDate{2024, 3, 1}));
    EXPECT_EQ(dlg.Period().to, (CDate{2024, 3, 31}));

    // Radio buttons with one parent exclude each other by default. If the two choices shared a
    // group, a click on JSON would clear the period; the checks here and below go both ways.
    QTest::mouseClick(dlg.JsonButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.Format(), ExportFormat::Json);
    EXPECT_TRUE(dlg.PeriodButton()->isChecked());
    QTest::mouseClick(dlg.AllButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.JsonButton()->isChecked());

    // "Storno", and no pictures on the buttons.
    EXPECT_EQ(dlg.CancelButton()->text(), QStringLiteral("Storno"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
}

// The export's period pickers are the journey dialog's: a click into a
// field and typing replaces the field.
TEST_F(QtDialogs, TypingIntoTheExportsPeriodPickers)
{
    CExportDlg dlg(nullptr, CDate{2024, 3, 15});
    Open(dlg);
    // The pickers are disabled until the period is chosen, and a disabled one takes neither clicks
    // nor keys.
    QTest::mouseClick(dlg.PeriodButton(), Qt::LeftButton);
    ClickInto(dlg.FromPicker(), QStringLiteral("2024"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2023"));
    ClickInto(dlg.ToPicker(), QStringLiteral("31"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    // The year was typed into the first picker alone, so the end stays in 2024: the two pickers do
    // not move each other.
    EXPECT_EQ(dlg.Period().from, (CDate{2023, 3, 1}));
    EXPECT_EQ(dlg.Period().to, (CDate{2024, 3, 15}));
}

// Minimizing a dialog (the window manager may offer it) is undone at once,
// with the main window minimized along with it.
TEST_F(QtDialogs, AMinimizedDialogComesBackWithItsMainWindow)
{
    QMainWindow main;
    InstallMinimizeGuard(&main);
    main.resize(300, 200);
    main.show();
    // Made after the main window, so it is destroyed before it. The main window would otherwise
    // delete its child, which lives on the stack.
    QDialog dialog(&main);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Both windows are minimized, as when the desktop takes the main window down together with its
    // dialog.
    main.setWindowState(Qt::WindowMinimized);
    dialog.setWindowState(Qt::WindowMinimized);
    // The windows may come back a little later, through the event loop, so the test keeps
    // processing events for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isMinimized(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isMinimized(); }, 2000));
    EXPECT_TRUE(dialog.isVisible());

    // The main window alone, with no dialog open, stays minimized.
    dialog.hide();
    // Lets pending events run, so that a late reaction to the dialog does not mix with the next
    // step.
    QTest::qWait(20);
    main.setWindowState(Qt::WindowMinimized);
    // Gives the guard time to act. Without the wait, the check could pass before a wrong restore
    // had happened.
    QTest::qWait(20);
    EXPECT_TRUE(main.isMinimized());
}

// A path in a message is never broken across lines; other texts stay plain.
TEST_F(QtDialogs, MessagesKeepPathsWhole)
{
    // A text without a path comes back unchanged, with no markup at all. One with a path becomes
    // HTML: an empty line turns into two <br>, and the characters <, > and & are escaped so that
    // they show as written.
    const struct {
        const char* plain;
        const char* shown;
    } cases[] = {
        {"Polozek 40", "Polozek 40"},
        {"Chyba serioveho portu\n\nZařízení /dev/ttyUSB0 neexistuje.",
         "<p>Chyba serioveho portu<br><br>Zařízení <span style=\"white-space:nowrap\">/dev/ttyUSB0</span> "
         "neexistuje.</p>"},
        {"a <b> & C:\\Data\\x.txt", "<p>a &lt;b&gt; &amp; <span style=\"white-space:nowrap\">C:\\Data\\x.txt</span></p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepPathsWhole(QString::fromUtf8(c.plain)).toStdString(), c.shown);
    QMessageBox box;
    // One box is used for both texts, so the format has to be chosen anew for each message.
    SetMessageText(box, QStringLiteral("Polozek 40"));
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    SetMessageText(box, QStringLiteral("Zařízení /dev/ttyUSB0 neexistuje."));
    EXPECT_EQ(box.textFormat(), Qt::RichText);
}

TEST_F(QtDialogs, ModalFramesHaveNoMinimizeOrMaximizeButton)
{
    CNewJrnDlg journey;
    CConfigDlg config;
    CInfoJourney info;
    for (QDialog* d : std::initializer_list<QDialog*>{&journey, &config, &info}) {
        const Qt::WindowFlags f = d->windowFlags();
        EXPECT_TRUE(f & Qt::WindowTitleHint) << d->windowTitle().toStdString();
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << d->windowTitle().toStdString();
        // The bits are tested together, so either of the two buttons makes this fail.
        EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            << d->windowTitle().toStdString();
    }
}

TEST_F(QtDialogs, InfoDialogShowsTheTextsAndTheIcon)
{
    // An hour from 23:30 on 31 December ends at 00:30 on 1 January 2025, so the end shown below
    // must carry over into the day, the month and the year.
    CJourney j(Start(2024, 12, 31, 23, 30));
    j.m_type = 'P';
    j.m_destination = "Brno";
    // One string holds both the place and the length of the pause. It is split at the underscore
    // into the two labels, and 0:6 is shown as stored, without a leading zero in the minutes.
    j.m_pause = "Jihlava_0:6";
    j.m_duration = 60;
    CInfoJourney dlg;
    dlg.m_data = JourneyInfo(j, 105);
    Open(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Informace o ceste..."));
    EXPECT_EQ(dlg.m_number->text(), QStringLiteral("Číslo cesty: 105"));
    EXPECT_EQ(dlg.m_type->text(), QStringLiteral("Cesta s pauzou!"));
    EXPECT_EQ(dlg.m_destination->text(), QStringLiteral("Cesta: Brno"));
    EXPECT_EQ(dlg.m_pause->text(), QStringLiteral("Pauza: Jihlava    "));
    EXPECT_EQ(dlg.m_pauseTime->text(), QStringLiteral("Doba pauzy: 0:6"));
    EXPECT_EQ(dlg.m_end->text(), QStringLiteral("Konec: 00:30 01.01.2025"));
    // ASSERT, because the lines after it read pixels from the picture.
    ASSERT_FALSE(dlg.m_icon->pixmap().isNull());
    const QImage icon = dlg.m_icon->pixmap().toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // The car is blue: the middle of its body.
    const QColor body = icon.pixelColor(16, 15);
    // Loose bounds tell blue from other colours without fixing the exact shade.
    EXPECT_GT(body.blue(), 150);
    EXPECT_LT(body.red(), 80);
    EXPECT_TRUE(HasFocus(dlg.m_ok));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());

    CJourney undefined = j;
    // 0 is no journey type. The dialog must still open, with a text saying so and without a
    // picture.
    undefined.m_type = 0;
    CInfoJourney none;
    none.m_data = JourneyInfo(undefined, 1);
    Open(none);
    EXPECT_EQ(none.m_type->text(), QStringLiteral("Nedefinovaný typ cesty!"));
    EXPECT_TRUE(none.m_icon->pixmap().isNull()) << "no car for an undefined type";
}

TEST_F(QtDialogs, InfoTextsAreShownAsPlainText)
{
    CJourney j(Start(2024, 1, 1, 8, 0));
    j.m_type = 'J';
    j.m_destination = "<b>Brno</b>";
    CInfoJourney dlg;
    dlg.m_data = JourneyInfo(j, 1);
    Open(dlg);
    // A QLabel guesses the format by default and would show the tagged name in bold with its tags
    // gone. Plain text shows a stored name letter for letter.
    EXPECT_EQ(dlg.m_destination->textFormat(), Qt::PlainText);
    EXPECT_EQ(dlg.m_destination->text(), QStringLiteral("Cesta: <b>Brno</b>"));
}

TEST_F(QtDialogs, ShowInfoThroughTheRunner)
{
    CCar car;
    for (int i = 0; i < 130; ++i) {
        // The starts are one apart, so the sorted order is the order of insertion and the numbers
        // can be foretold.
        auto j = std::make_unique<CJourney>(Start(2024, 1, 1, 8, 0) + i);
        j->m_type = 'J';
        car.InsertSorted(std::move(j));
    }
    car.Recount();
    car.NextPage();
    auto runner = CreateQtDialogRunner(nullptr);
    // Filled inside the callback, since the dialog no longer exists when ShowInfo returns; it
    // stays empty if no dialog opened.
    QString number;
    WhenOpen<CInfoJourney>([&number](CInfoJourney& d) {
        number = d.m_number->text();
        QTest::mouseClick(d.m_ok, Qt::LeftButton);
    });
    // The height 30 + 16 * 4 + 5 = 99 points into the fifth row, with rows of 16 pixels starting
    // at 30. Number 105 in the fifth row means that this page begins at 101, so the row must be
    // counted from the page's first journey, not from the first of the car.
    car.ShowInfo(10, 30 + 16 * 4 + 5, 0, 0, *runner);
    EXPECT_EQ(number, QStringLiteral("Číslo cesty: 105"));
}

} // namespace
