/*
 * Checks how a car's journeys and settings are added, edited, deleted and configured through
 * dialogs, with the user played by a script. The car fills a data object and passes it to
 * ScriptedDialogs, which keeps what was shown and lets the test's function change the data and
 * answer OK or Cancel; the car then checks the data and takes them over or leaves itself as it
 * was. EmulatedJourneyDialog puts the real exchange with the controls in between, so that the
 * field rules decide when OK is accepted. Further tests call that exchange directly, and the last
 * one covers a car with a closed period. Tests that edit or delete set m_selected first, as a row
 * on the shown page, because most of these actions drop the selection.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/journey_edit.h"
#include "dialogs/scripted_dialogs.h"
#include "model/car.h"
#include "model/history.h"
#include "model/logbook_changes.h"

namespace {

std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failed conversion the helper returns 0 and the test is marked as failed.
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

std::unique_ptr<CJourney> J(std::int32_t start, const std::string& dest, unsigned char type = 'J')
{
    // Type, destination and driver are set here; the other members keep what the constructor gives
    // them, so tests that need a duration or a distance set it themselves.
    auto j = std::make_unique<CJourney>(start);
    j->m_type = type;
    j->m_destination = dest;
    j->m_driver = "Novak";
    return j;
}

// A car with n journeys "j0", "j1", ... one hour apart from 2024-03-01 08:00.
CCar CarWith(int n)
{
    CCar car;
    const std::int32_t base = Start(2024, 3, 1, 8, 0);
    // Starts are counted in minutes, so 60 * i puts the journeys an hour apart: j5 starts at
    // 13:00. Even 150 of them end on 7 March, before the later dates that tests move a journey to.
    for (int i = 0; i < n; ++i)
        car.InsertSorted(J(base + 60 * i, "j" + std::to_string(i)));
    car.Recount();
    return car;
}

std::vector<std::string> Destinations(const CCar& car)
{
    // The destinations name the journeys, so this list shows at once which ones are there and in
    // what order.
    std::vector<std::string> out;
    for (const auto& j : car.m_journeys)
        out.push_back(j->m_destination);
    return out;
}

// The dialog as the user works it: each attempt changes the controls, OK is
// pressed and the rules decide; the dialog closes on the first attempt that
// passes them.  The messages shown on the way are collected.
struct EmulatedJourneyDialog {
    // One entry stands for one press of OK. When the entries run out without a success, the dialog
    // ends as cancelled.
    std::vector<std::function<void(CNewJrnDlgControls&)>> attempts;
    std::vector<std::string> messages;
    std::vector<NewJrnField> focused;

    bool operator()(CNewJrnDlgData& data)
    {
        // The controls are filled once and kept over the attempts, so a value corrected in one
        // attempt is still there in the next, as in an open dialog.
        CNewJrnDlgControls controls = ShowNewJourney(data);
        for (auto& attempt : attempts) {
            attempt(controls);
            // An empty result means that all fields passed and the data were written. Otherwise it
            // names the field and the message, and the data stay as they were.
            auto failure = TakeNewJourney(controls, data);
            if (!failure)
                return true;
            messages.push_back(failure->message);
            focused.push_back(failure->field);
        }
        return false; // the user gave up: Cancel
    }
};

TEST(CarEdit, AddAndOkAtOnceGivesTheSampleJourneyNow)
{
    CCar car = CarWith(2);
    car.m_selected = 1;
    // With no function set for the dialog, the script answers OK to the values as they are shown.
    ScriptedDialogs dialogs;
    // The sample journey starts now, and the minute may turn during the call, so the start is
    // checked against a reading on each side.
    const std::int32_t before = CurrentStart();
    ASSERT_TRUE(car.AddJourney(dialogs));
    const std::int32_t after = CurrentStart();

    ASSERT_EQ(dialogs.openedNew.size(), 1u);
    const CNewJrnDlgData& shown = dialogs.openedNew[0];
    EXPECT_EQ(shown.m_destination, "Vzorova cesta");
    EXPECT_EQ(shown.m_driver, "Ridic Vzorovy");
    EXPECT_EQ(shown.m_hours, 0);
    EXPECT_EQ(shown.m_minutes, 0);
    EXPECT_EQ(shown.m_distance, 0);

    ASSERT_EQ(car.m_journeys.GetCount(), 3);
    const CJourney* j = car.m_journeys.GetAt(2); // now is later than 2024
    EXPECT_EQ(j->m_destination, "Vzorova cesta");
    EXPECT_EQ(j->m_driver, "Ridic Vzorovy");
    EXPECT_EQ(j->m_type, 'J');
    EXPECT_EQ(j->m_pause, "");
    EXPECT_EQ(j->m_distance, 0u);
    EXPECT_EQ(j->m_duration, 0u);
    EXPECT_GE(j->m_start, before);
    EXPECT_LE(j->m_start, after);
    EXPECT_EQ(car.m_count, 3);
    // The selection is dropped because the new journey may have moved the rows.
    EXPECT_EQ(car.m_selected, -1);
}

TEST(CarEdit, AddTakesTheDialogsValuesAndDropsSeconds)
{
    CCar car;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        d.m_destination = "Brno";
        d.m_driver = "\x8aimek"; // Šimek in Windows-1250
        d.m_hours = 2;
        d.m_minutes = 30;
        d.m_distance = 120;
        // The clock time comes from one picker, the date from the other.
        d.m_time = CTime(1999, 1, 1, 7, 30, 45);
        d.m_date = CTime(2024, 5, 1, 23, 59, 59);
        return true;
    };
    ASSERT_TRUE(car.AddJourney(dialogs));
    ASSERT_EQ(car.m_journeys.GetCount(), 1);
    const CJourney* j = car.m_journeys.GetAt(0);
    EXPECT_EQ(j->m_destination, "Brno");
    EXPECT_EQ(j->m_driver, "\x8aimek");
    // Two hours and 30 minutes become 2 * 60 + 30 = 150 minutes.
    EXPECT_EQ(j->m_duration, 150u);
    EXPECT_EQ(j->m_distance, 120u);
    EXPECT_EQ(j->m_start, Start(2024, 5, 1, 7, 30));
    EXPECT_EQ(j->m_type, 'J');
    EXPECT_EQ(car.m_count, 1);
}

TEST(CarEdit, AddCancelledChangesNothingButTheSelection)
{
    CCar car = CarWith(3);
    car.m_selected = 2;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        d.m_destination = "never";
        return false;
    };
    // A cancelled add still drops the selection, unlike a cancelled edit, which keeps it.
    EXPECT_FALSE(car.AddJourney(dialogs));
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"j0", "j1", "j2"}));
    EXPECT_EQ(car.m_count, 3);
    EXPECT_EQ(car.m_selected, -1);
}

TEST(CarEdit, AddKeepsTheShownPage)
{
    CCar car = CarWith(150);
    // A page holds 100 journeys, so the second page of 150 starts at index 100.
    car.NextPage();
    ASSERT_EQ(car.m_first, 100);
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        d.m_destination = "early";
        d.m_time = d.m_date = CTime(2020, 1, 1, 10, 0, 0);
        return true;
    };
    ASSERT_TRUE(car.AddJourney(dialogs));
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_destination, "early");
    // The early journey goes in at index 0 and moves all others by one, yet the page still starts
    // at index 100.
    EXPECT_EQ(car.m_first, 100);
    EXPECT_EQ(car.m_count, 151);
}

TEST(CarEdit, EditOpensWithTheJourneyAndReplacesIt)
{
    CCar car = CarWith(3);
    CJourney* old = car.m_journeys.GetAt(1);
    old->m_type = 'P';
    old->m_pause = "Jihlava_0:45";
    // 135 minutes must show in the dialog as 2 hours and 15 minutes and come back as 135.
    old->m_duration = 135;
    old->m_distance = 88;
    car.m_selected = 1;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        // Just the destination is changed, so the other values compared below must have travelled
        // through the dialog and back unharmed.
        d.m_destination = "changed";
        return true;
    };
    ASSERT_TRUE(car.EditJourney(dialogs));

    ASSERT_EQ(dialogs.openedNew.size(), 1u);
    const CNewJrnDlgData& shown = dialogs.openedNew[0];
    EXPECT_EQ(shown.m_destination, "j1");
    EXPECT_EQ(shown.m_driver, "Novak");
    EXPECT_EQ(shown.m_hours, 2);
    EXPECT_EQ(shown.m_minutes, 15);
    EXPECT_EQ(shown.m_distance, 88);
    // j1 starts one hour after the base of 08:00. Both pickers are opened with this same instant.
    EXPECT_EQ(shown.m_time, StartInstant(Start(2024, 3, 1, 9, 0)));
    EXPECT_EQ(shown.m_date, StartInstant(Start(2024, 3, 1, 9, 0)));

    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"j0", "changed", "j2"}));
    const CJourney* j = car.m_journeys.GetAt(1);
    // Edited by hand: a journey typed in, the pause text gone.
    EXPECT_EQ(j->m_type, 'J');
    EXPECT_EQ(j->m_pause, "");
    EXPECT_EQ(j->m_duration, 135u);
    EXPECT_EQ(j->m_distance, 88u);
    EXPECT_EQ(j->m_start, Start(2024, 3, 1, 9, 0));
    EXPECT_EQ(car.m_selected, -1);
    EXPECT_EQ(car.m_journeys.GetCount(), 3);
}

TEST(CarEdit, EditCancelledKeepsJourneyAndSelection)
{
    CCar car = CarWith(3);
    car.m_journeys.GetAt(2)->m_type = 'B';
    // A full copy of the journey is kept, so that the comparison covers its type, 'B', which a
    // successful edit would have turned into 'J'.
    const CJourney before = *car.m_journeys.GetAt(2);
    car.m_selected = 2;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        d.m_destination = "never";
        return false;
    };
    EXPECT_FALSE(car.EditJourney(dialogs));
    EXPECT_EQ(*car.m_journeys.GetAt(2), before);
    EXPECT_EQ(car.m_selected, 2);
}

TEST(CarEdit, EditToALaterDayMovesTheJourneyToAnotherPage)
{
    CCar car = CarWith(120);
    car.m_selected = 5;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        // Only the date is changed. j5 keeps its clock time of 08:00 plus five hours, so it ends
        // up at 13:00 on 31 March, behind the other 119 journeys.
        d.m_date = CTime(2024, 3, 31, 0, 0, 0);
        return true;
    };
    ASSERT_TRUE(car.EditJourney(dialogs));
    EXPECT_EQ(car.m_journeys.GetCount(), 120);
    EXPECT_EQ(car.m_journeys.GetAt(119)->m_destination, "j5");
    EXPECT_EQ(car.m_journeys.GetAt(119)->m_start, Start(2024, 3, 31, 13, 0));
    // The journeys behind the old place move up by one, so index 5 now holds j6, while the shown
    // page stays the first.
    EXPECT_EQ(car.m_journeys.GetAt(5)->m_destination, "j6");
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.m_selected, -1);
}

TEST(CarEdit, EditedJourneyGoesAfterThoseOfTheSameStart)
{
    CCar car = CarWith(4);
    car.m_selected = 0;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& d) {
        d.m_time = d.m_date = CTime(2024, 3, 1, 10, 0, 0); // the start of j2
        return true;
    };
    ASSERT_TRUE(car.EditJourney(dialogs));
    // The journey is put behind those already there with the same start, so j0, moved to 10:00,
    // comes after j2 and before j3.
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"j1", "j2", "j0", "j3"}));
}

TEST(CarEdit, EditOnTheSecondPageTakesTheRowOfThatPage)
{
    CCar car = CarWith(130);
    car.NextPage();
    // The selection is a row on the shown page, not an index into the whole list: row 4 on the
    // page starting at 100 is journey 104.
    car.m_selected = 4;
    ScriptedDialogs dialogs;
    car.EditJourney(dialogs);
    EXPECT_EQ(dialogs.openedNew.at(0).m_destination, "j104");
}

TEST(CarEdit, OkOnTheValuesAsTheyWereChangesNothing)
{
    // j1 and j2 start together: a journey put back would go after j2.
    CCar car = CarWith(4);
    car.m_journeys.GetAt(2)->m_start = car.m_journeys.GetAt(1)->m_start;
    const std::vector<std::string> before = Destinations(car);
    car.m_selected = 1;
    ScriptedDialogs dialogs; // OK on what the dialog shows
    // The result tells whether something changed, not which button was pressed, so OK on equal
    // values gives false. The selection is dropped all the same.
    EXPECT_FALSE(car.EditJourney(dialogs));
    EXPECT_EQ(Destinations(car), before);
    EXPECT_EQ(car.m_selected, -1);

    // Configure follows the same rule: false after OK without a change, true once the Sunday flag
    // differs.
    dialogs.config = [](CConfigDlgData&) { return true; };
    EXPECT_FALSE(car.Configure(dialogs));
    dialogs.config = [](CConfigDlgData& d) {
        d.m_sunday = 1;
        return true;
    };
    EXPECT_TRUE(car.Configure(dialogs));
    EXPECT_EQ(car.m_sunday, 1);
}

TEST(CarEdit, EditAndDeleteWithoutAJourneyChangeNothing)
{
    // No selection, the first index past the three journeys, and one far beyond. The selection
    // itself must also be left as it is.
    for (int selected : {-1, 3, 50}) {
        CCar car = CarWith(3);
        car.m_selected = selected;
        ScriptedDialogs dialogs;
        EXPECT_FALSE(car.EditJourney(dialogs)) << selected;
        EXPECT_TRUE(dialogs.openedNew.empty()) << "no dialog without a journey";
        EXPECT_FALSE(car.DeleteJourney()) << selected;
        EXPECT_EQ(car.m_journeys.GetCount(), 3);
        EXPECT_EQ(car.m_selected, selected);
    }
}

TEST(CarEdit, DeleteRemovesTheSelectedJourney)
{
    CCar car = CarWith(3);
    car.m_selected = 1;
    EXPECT_TRUE(car.DeleteJourney());
    // The journeys behind the deleted one close the gap, and the dropped selection makes a second
    // delete do nothing.
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"j0", "j2"}));
    EXPECT_EQ(car.m_selected, -1);
    EXPECT_EQ(car.m_count, 3) << "the count follows at the next drawing";
    EXPECT_FALSE(car.DeleteJourney());
}

TEST(CarEdit, DeletingTheOnlyJourneyOfTheLastPageLeavesThePageEmpty)
{
    // The second page holds a single journey, at index 100. Deleting it leaves 100 journeys while
    // the page still starts at 100, so it shows none, and the user must be able to go back.
    CCar car = CarWith(101);
    car.NextPage();
    car.m_selected = 0;
    EXPECT_TRUE(car.DeleteJourney());
    EXPECT_EQ(car.m_journeys.GetCount(), 100);
    EXPECT_EQ(car.m_first, 100);
    // The count does not follow a delete by itself, so it is brought up to date before the paging
    // is asked.
    car.Recount();
    EXPECT_TRUE(car.CanPrevPage());
    car.PrevPage();
    EXPECT_EQ(car.m_first, 0);
}

TEST(CarEdit, DownloadedJourneyOutOfRangeIsRefusedUntilCorrected)
{
    CCar car;
    auto j = J(Start(2024, 6, 1, 6, 0), "Praha", 'S');
    // A downloaded journey may exceed what the dialog accepts. These 1445 minutes are shown as 24
    // hours and 5 minutes, not cut to the limit of 23.
    j->m_duration = 24 * 60 + 5; // 24 h 5 min
    j->m_distance = 12000;
    car.InsertSorted(std::move(j));
    car.Recount();
    car.m_selected = 0;

    EmulatedJourneyDialog dialog;
    // The first OK fails on the hours, 24. The second passes them with 23 but fails on the
    // distance, 12000. The third brings the distance to its limit of 10000 and passes.
    dialog.attempts = {
        [](CNewJrnDlgControls&) {},                        // OK at once
        [](CNewJrnDlgControls& c) { c.hours = "23"; },     // hours fixed
        [](CNewJrnDlgControls& c) { c.distance = "10000"; }, // distance fixed
    };
    ScriptedDialogs dialogs;
    // Passed by reference, so that the messages and fields are collected in this object and not in
    // a copy of it.
    dialogs.newJourney = std::ref(dialog);
    ASSERT_TRUE(car.EditJourney(dialogs));

    EXPECT_EQ(dialogs.openedNew.at(0).m_hours, 24);
    EXPECT_EQ(dialogs.openedNew.at(0).m_minutes, 5);
    EXPECT_EQ(dialogs.openedNew.at(0).m_distance, 12000);
    EXPECT_EQ(dialog.messages, (std::vector<std::string>{"Please enter an integer between 0 and 23.",
                                                         "Please enter an integer between 0 and 10000."}));
    EXPECT_EQ(dialog.focused, (std::vector<NewJrnField>{NewJrnField::Hours, NewJrnField::Distance}));
    const CJourney* edited = car.m_journeys.GetAt(0);
    // The corrected hours go with the untouched minutes: 23 * 60 + 5 = 1385.
    EXPECT_EQ(edited->m_duration, 23u * 60 + 5);
    EXPECT_EQ(edited->m_distance, 10000u);
    EXPECT_EQ(edited->m_type, 'J');
}

TEST(CarEdit, DownloadedJourneyLeftOutOfRangeStaysAsItWas)
{
    CCar car;
    auto j = J(Start(2024, 6, 1, 6, 0), "Praha", 'B');
    // One above the limit is enough to refuse every OK until the distance itself is changed.
    j->m_distance = 10001;
    car.InsertSorted(std::move(j));
    car.Recount();
    car.m_selected = 0;
    const CJourney before = *car.m_journeys.GetAt(0);
    EmulatedJourneyDialog dialog;
    // The second attempt changes the destination but leaves the distance, so it is refused as
    // well. With no attempt left the dialog is cancelled, and the new destination must not reach
    // the journey.
    dialog.attempts = {[](CNewJrnDlgControls&) {}, [](CNewJrnDlgControls& c) { c.destination = "x"; }};
    ScriptedDialogs dialogs;
    dialogs.newJourney = std::ref(dialog);
    EXPECT_FALSE(car.EditJourney(dialogs));
    EXPECT_EQ(dialog.messages.size(), 2u);
    EXPECT_EQ(*car.m_journeys.GetAt(0), before);
}

TEST(CarEdit, ValuesOutsideTheRulesNeverReachTheCar)
{
    // Only a faulty runner could say OK with these; the car refuses them.
    const std::vector<std::function<void(CNewJrnDlgData&)>> faults = {
        [](CNewJrnDlgData& d) { d.m_hours = 24; },
        [](CNewJrnDlgData& d) { d.m_minutes = -1; },
        [](CNewJrnDlgData& d) { d.m_distance = 10001; },
        [](CNewJrnDlgData& d) { d.m_destination = std::string(26, 'a'); },
        [](CNewJrnDlgData& d) { d.m_driver = std::string(21, 'a'); },
        [](CNewJrnDlgData& d) { d.m_date = CTime(2040, 1, 1, 0, 0, 0); },
        [](CNewJrnDlgData& d) { d.m_date = CTime(1960, 1, 1, 0, 0, 0); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        CCar car;
        ScriptedDialogs dialogs;
        dialogs.newJourney = [&](CNewJrnDlgData& d) {
            faults[i](d);
            return true;
        };
        EXPECT_FALSE(car.AddJourney(dialogs)) << i;
        // A refused journey must leave nothing behind, not even a partly filled one.
        EXPECT_TRUE(car.m_journeys.IsEmpty()) << i;
    }
}

TEST(CarEdit, ConfigureOpensWithTheCarAndWritesBackOnOk)
{
    CCar car;
    ScriptedDialogs dialogs;
    dialogs.config = [](CConfigDlgData& d) {
        d.m_saturday = 1;
        // An empty plate is accepted, as is a working time that ends before it starts.
        d.m_plate = "";
        d.m_workFrom = CTime(2000, 1, 1, 6, 15, 0);
        d.m_workTo = CTime(2000, 1, 1, 5, 0, 0); // before the start: accepted
        return true;
    };
    car.Configure(dialogs);
    ASSERT_EQ(dialogs.openedConfig.size(), 1u);
    const CConfigDlgData& shown = dialogs.openedConfig[0];
    // The script keeps the data as they were before its function changed them, so these are a new
    // car's default settings.
    EXPECT_EQ(shown.m_plate, "ABC1234");
    EXPECT_EQ(shown.m_workFrom.Format("%H:%M"), "08:00");
    EXPECT_EQ(shown.m_workTo.Format("%H:%M"), "15:30");
    EXPECT_EQ(shown.m_saturday, 0);
    EXPECT_EQ(shown.m_sunday, 0);

    EXPECT_EQ(car.m_saturday, 1);
    EXPECT_EQ(car.m_sunday, 0);
    EXPECT_EQ(car.m_plate, "");
    EXPECT_EQ(car.m_workFrom, CTime(2000, 1, 1, 6, 15, 0));
    EXPECT_EQ(car.m_workTo, CTime(2000, 1, 1, 5, 0, 0));
}

TEST(CarEdit, ConfigureCancelledLeavesTheCarExactlyAsItWas)
{
    CCar car = CarWith(5);
    car.m_selected = 3;
    ScriptedDialogs dialogs;
    dialogs.config = [](CConfigDlgData& d) {
        d.m_saturday = d.m_sunday = 1;
        d.m_plate = "XYZ";
        d.m_workFrom = d.m_workTo = CTime(2000, 1, 1, 1, 1, 0);
        // All settings are changed and then cancelled, which shows that the dialog works on a copy
        // and that the car takes values over after OK only.
        return false;
    };
    car.Configure(dialogs);
    EXPECT_EQ(car.m_plate, "ABC1234");
    EXPECT_EQ(car.m_workFrom, CTime(2000, 1, 1, 8, 0, 0));
    EXPECT_EQ(car.m_workTo, CTime(2000, 1, 1, 15, 30, 0));
    EXPECT_EQ(car.m_saturday, 0);
    EXPECT_EQ(car.m_sunday, 0);
    EXPECT_EQ(car.m_selected, 3);
    EXPECT_EQ(car.m_journeys.GetCount(), 5);
}

// --- the exchange of the dialogs with their controls -------------------------

TEST(JourneyExchange, ShowsTheMembersInTheControls)
{
    CNewJrnDlgData d;
    // The literal is split after a hex escape, because a following letter such as e would be read
    // as part of the number.
    d.m_destination = "\xc8" "esk\xe9 Bud\xec" "jovice"; // České Budějovice
    d.m_driver = "Ridic";
    // Hours and distance lie above what would be accepted on OK. Showing them must not check or
    // cut them.
    d.m_hours = 24;
    d.m_minutes = 5;
    d.m_distance = 12000;
    // The two members hold different days and times, so a control filled from the wrong one would
    // show.
    d.m_time = CTime(2024, 7, 2, 7, 30, 45);
    d.m_date = CTime(2023, 1, 9, 0, 0, 0);
    CNewJrnDlgControls c = ShowNewJourney(d);
    EXPECT_EQ(c.destination, "České Budějovice");
    EXPECT_EQ(c.driver, "Ridic");
    EXPECT_EQ(c.hours, "24");
    EXPECT_EQ(c.minutes, "5");
    EXPECT_EQ(c.distance, "12000");
    EXPECT_EQ(c.hour, 7);
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.second, 45);
    EXPECT_EQ(c.year, 2023);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 9);
}

TEST(JourneyExchange, TakesFieldsInOrderAndStopsAtTheFirstFailure)
{
    CNewJrnDlgData original;
    original.m_destination = "keep";
    // These controls pass every rule, and each case below spoils a copy of them. The leading and
    // trailing spaces, the leading zero and the plus sign are accepted forms of a whole number.
    CNewJrnDlgControls good = ShowNewJourney(original);
    good.destination = "Tábor";
    good.driver = "Jan";
    good.hours = " 3 ";
    good.minutes = "07";
    good.distance = "+42";
    good.hour = 7;
    good.minute = 30;
    good.second = 45;
    good.year = 2024;
    good.month = 2;
    good.day = 29;

    struct Case {
        std::function<void(CNewJrnDlgControls&)> change;
        NewJrnField field;
        const char* message;
    };
    // Two cases hold a second wrong field further down, hours "x" and minutes "99", to show that
    // the first failure is the one reported. The text "-0" is refused as no integer, while "-1" is
    // read as a number and refused by the range.
    const Case cases[] = {
        {[](auto& c) { c.destination = std::string(26, 'x'); c.hours = "x"; }, NewJrnField::Destination,
         "Please enter no more than 25 characters."},
        {[](auto& c) { c.driver = std::string(21, 'x'); }, NewJrnField::Driver,
         "Please enter no more than 20 characters."},
        {[](auto& c) { c.hours = ""; c.minutes = "99"; }, NewJrnField::Hours, "Please enter an integer."},
        {[](auto& c) { c.hours = "-0"; }, NewJrnField::Hours, "Please enter an integer."},
        {[](auto& c) { c.hours = "+"; }, NewJrnField::Hours, "Please enter an integer."},
        {[](auto& c) { c.hours = "5h"; }, NewJrnField::Hours, "Please enter an integer."},
        {[](auto& c) { c.minutes = "60"; }, NewJrnField::Minutes, "Please enter an integer between 0 and 59."},
        {[](auto& c) { c.distance = "-1"; }, NewJrnField::Distance, "Please enter an integer between 0 and 10000."},
        {[](auto& c) { c.year = 2038; }, NewJrnField::Date, "Please enter a date between 02.01.1970 and 31.12.2037."},
        {[](auto& c) { c.year = 1969; }, NewJrnField::Date, "Please enter a date between 02.01.1970 and 31.12.2037."},
    };
    for (const Case& k : cases) {
        CNewJrnDlgControls c = good;
        k.change(c);
        // A fresh copy for each case, so that data written by one case could not hide in the next.
        CNewJrnDlgData d = original;
        auto failure = TakeNewJourney(c, d);
        ASSERT_TRUE(failure) << k.message;
        EXPECT_EQ(failure->field, k.field) << k.message;
        EXPECT_EQ(failure->message, k.message);
        EXPECT_EQ(d.m_destination, "keep") << "nothing is taken back on a failure";
    }

    CNewJrnDlgData d = original;
    // An empty result is success, hence ASSERT_FALSE.
    ASSERT_FALSE(TakeNewJourney(good, d));
    EXPECT_EQ(d.m_destination, "T\xe1" "bor");
    EXPECT_EQ(d.m_driver, "Jan");
    EXPECT_EQ(d.m_hours, 3);
    EXPECT_EQ(d.m_minutes, 7);
    EXPECT_EQ(d.m_distance, 42);
    std::unique_ptr<CJourney> j = JourneyFromDialog(d);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->m_start, Start(2024, 2, 29, 7, 30)) << "seconds dropped";
    // Three hours and seven minutes are 3 * 60 + 7 = 187.
    EXPECT_EQ(j->m_duration, 187u);
}

TEST(JourneyExchange, ACharacterWithoutWindows1250FormIsRefused)
{
    CNewJrnDlgData d;
    // The date lies within the accepted range, so just the texts can make the exchange fail.
    d.m_time = d.m_date = CTime(2024, 1, 1, 12, 0, 0);
    CNewJrnDlgControls c = ShowNewJourney(d);
    c.driver = "Jan \xe2\x82\xac"; // the euro sign is in the code page
    c.destination = "\xe2\x98\x83"; // a snowman is not
    auto failure = TakeNewJourney(c, d);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, NewJrnField::Destination);
    // The message names the character by its code point, so the user can tell which one was
    // refused.
    EXPECT_NE(failure->message.find("U+2603"), std::string::npos);
    c.destination = "ok";
    EXPECT_FALSE(TakeNewJourney(c, d));
    // The euro sign, three bytes in UTF-8, becomes the single byte 0x80 in Windows-1250.
    EXPECT_EQ(d.m_driver, "Jan \x80");
}

TEST(ConfigExchange, ShowsTheCarAndKeepsTheDatePartOnOk)
{
    CConfigDlgData d;
    // The two times carry different dates, so the test can tell whether each keeps its own when
    // the clock time is replaced.
    d.m_workFrom = CTime(2000, 1, 1, 8, 0, 0);
    d.m_workTo = CTime(2001, 7, 4, 15, 30, 0);
    d.m_plate = "ABC1234";
    CConfigDlgControls c = ShowConfig(d);
    EXPECT_EQ(c.fromHour, 8);
    EXPECT_EQ(c.fromMinute, 0);
    EXPECT_EQ(c.toHour, 15);
    EXPECT_EQ(c.toMinute, 30);
    EXPECT_EQ(c.saturday, 0);
    EXPECT_EQ(c.plate, "ABC1234");

    c.fromHour = 6;
    c.fromMinute = 45;
    c.fromSecond = 12;
    c.toHour = 4;
    c.saturday = 1;
    c.plate = "";
    ASSERT_FALSE(TakeConfig(c, d));
    EXPECT_EQ(d.m_workFrom, CTime(2000, 1, 1, 6, 45, 12));
    // Just the hour was changed, from 15 to 4; minute 30 and the date of 2001 must stay.
    EXPECT_EQ(d.m_workTo, CTime(2001, 7, 4, 4, 30, 0));
    EXPECT_EQ(d.m_saturday, 1);
    EXPECT_EQ(d.m_sunday, 0);
    EXPECT_EQ(d.m_plate, "");
}

TEST(ConfigExchange, PlateOfEightCharactersIsRefused)
{
    CConfigDlgData d;
    d.m_plate = "ABC1234";
    CConfigDlgControls c = ShowConfig(d);
    c.plate = "ABC12345";
    // The Sunday box is changed together with the bad plate, to show that a refusal takes over
    // none of the values.
    c.sunday = 1;
    auto failure = TakeConfig(c, d);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, ConfigField::Plate);
    EXPECT_EQ(failure->message, "Please enter no more than 7 characters.");
    EXPECT_EQ(d.m_sunday, 0);
    EXPECT_EQ(d.m_plate, "ABC1234");
    // The limit counts characters, not UTF-8 bytes: this plate takes nine bytes as typed, since Ž
    // and Š need two each, but seven in Windows-1250.
    c.plate = "1A2 ŽŠ3"; // seven characters, two of them Czech
    ASSERT_FALSE(TakeConfig(c, d));
    EXPECT_EQ(d.m_plate, "1A2 \x8e\x8a" "3");
}

TEST(ConfigExchange, CheckBoxStatesOfStoredFlags)
{
    EXPECT_EQ(CheckStateFromFlag(0), 0);
    // A check box has the states 0, 1 and 2. A stored flag outside them, such as 3 or -1, is shown
    // as 0.
    EXPECT_EQ(CheckStateFromFlag(1), 1);
    EXPECT_EQ(CheckStateFromFlag(2), 2);
    EXPECT_EQ(CheckStateFromFlag(3), 0);
    EXPECT_EQ(CheckStateFromFlag(-1), 0);
}

} // namespace

namespace {

// The origin, purpose, kind and note belong to the journey: an edit keeps
// them (it is the same journey), a delete takes them along.
TEST(CarEdit, EditKeepsTheJourneysDetailsDeleteTakesThem)
{
    CCar car = CarWith(3);
    CJourneyDetails d;
    d.Set("Praha", "Jednání", "pozn.");
    d.SetKind(JourneyKind::Business);
    // Only j1 gets details, so after the move they can be followed to its new place, and any that
    // turn up at another journey would show.
    car.m_journeys.GetAt(1)->m_details.Set(d);
    car.m_selected = 1;
    ScriptedDialogs dialogs;
    dialogs.newJourney = [](CNewJrnDlgData& data) {
        data.m_distance = 42;
        // 11:30 lies after j2 at 10:00, so the edit also changes the order. The details must
        // travel with the journey and not stay at index 1.
        data.m_time = StartInstant(Start(2024, 3, 1, 11, 30)); // after j2 now
        return true;
    };
    ASSERT_TRUE(car.EditJourney(dialogs));
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"j0", "j2", "j1"}));
    EXPECT_EQ(car.m_journeys.GetAt(2)->m_details.Get(), d);
    EXPECT_FALSE(car.m_journeys.GetAt(1)->m_details.Has());

    // OK on the values as they were still changes nothing.
    car.m_selected = 2;
    dialogs.newJourney = [](CNewJrnDlgData&) { return true; };
    EXPECT_FALSE(car.EditJourney(dialogs));

    car.m_selected = 2;
    ASSERT_TRUE(car.DeleteJourney());
    for (const auto& j : car.m_journeys)
        EXPECT_FALSE(j->m_details.Has());
    // The details of a deleted journey must not be kept aside among the unmatched ones either.
    EXPECT_TRUE(car.m_unmatched.empty());
}

} // namespace

TEST(CarEdit, ThePlateWorkingTimeAndMakeStayWhileAPeriodIsClosed)
{
    // They are printed in the closed book: changed, they would change it.
    CCar car = CarWith(3);
    std::string message;
    // The date lies long before the car's journeys of 2024, and the settings are locked all the
    // same.
    ASSERT_TRUE(ClosePeriod(car, "2000-01-01", message)) << message;
    // Counted after the closing, so that the comparison at the end shows whether a refused change
    // left an entry in the history.
    const std::size_t entries = car.m_history.entries.size();
    ScriptedDialogs dialogs;
    const std::function<void(CConfigDlgData&)> changes[] = {
        [](CConfigDlgData& d) { d.m_plate = "9Z99999"; },
        [](CConfigDlgData& d) { d.m_sunday = 1; },
        [](CConfigDlgData& d) { d.m_workTo = CTime(d.m_workTo.GetTime() + 3600); },
    };
    for (const auto& change : changes) {
        dialogs.config = [&change](CConfigDlgData& d) {
            change(d);
            return true;
        };
        std::string refusal;
        // Each change on its own must be enough for a refusal: plate, Sunday flag, or a working
        // time ending 3600 seconds later. The reason is handed back through the second argument.
        EXPECT_FALSE(car.Configure(dialogs, &refusal));
        EXPECT_NE(refusal.find("uzavřené"), std::string::npos) << refusal;
    }
    // The helper leaves the plate as a new car has it, so a default car supplies the expected
    // value.
    EXPECT_EQ(car.m_plate, CCar().m_plate);
    EXPECT_EQ(car.m_sunday, 0);
    std::string refusal;
    EXPECT_FALSE(ChangeMake(car, "Škoda Octavia", &refusal));
    EXPECT_NE(refusal.find("uzavřené"), std::string::npos) << refusal;
    EXPECT_TRUE(car.m_make.empty());
    EXPECT_EQ(car.m_history.entries.size(), entries);
}
