#include <gtest/gtest.h>

#include <string>

#include "dialogs/journey_dialogs.h"
#include "model/car.h"
#include "model/document_file.h"
#include "view/car_info.h"

namespace {

// A failed conversion is recorded as a test failure but does not stop the caller.
std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

CJourney Journey(unsigned char type)
{
    // The times are chosen to be added by hand: 07:05 plus 125 minutes is 2 hours 5 minutes later,
    // 09:10. The names are in code page 1250, one byte a letter, while the expected texts are
    // UTF-8, so the comparisons also cover the conversion.
    CJourney j(Start(2024, 5, 14, 7, 5));
    j.m_type = type;
    j.m_destination = "Plze\xf2"; // Plzeň
    j.m_driver = "\x8ai\x9a" "ka";   // Šiška
    j.m_distance = 93;
    j.m_duration = 125;
    return j;
}

// Keeps a copy of the data of each info dialog asked for, so a test can count the dialogs and read
// their texts. The other two dialogs answer false and leave their data alone.
class RecordingDialogs : public IDialogRunner {
public:
    std::vector<CInfoJourneyData> shown;
    bool RunNewJourney(CNewJrnDlgData&) override { return false; }
    bool RunConfig(CConfigDlgData&) override { return false; }
    void RunInfo(const CInfoJourneyData& d) override { shown.push_back(d); }
};

TEST(JourneyInfo, TextsOfAJourney)
{
    CInfoJourneyData d = JourneyInfo(Journey('J'), 7);
    EXPECT_EQ(d.m_numberText, "Číslo cesty: 7");
    EXPECT_EQ(d.m_typeText, "Uskutečněná cesta.");
    EXPECT_EQ(d.m_destinationText, "Cesta: Plzeň");
    EXPECT_EQ(d.m_driverText, "Řidič: Šiška");
    EXPECT_EQ(d.m_pauseText, " ");
    EXPECT_EQ(d.m_pauseTimeText, " ");
    EXPECT_EQ(d.m_distanceText, "Vzdalenost 93 km");
    EXPECT_EQ(d.m_durationText, "Doba: 2 hodin 5 minut");
    EXPECT_EQ(d.m_startText, "Začátek: 07:05 14.05.2024");
    EXPECT_EQ(d.m_endText, "Konec: 09:10 14.05.2024");
    EXPECT_TRUE(d.m_showIcon);
}

TEST(JourneyInfo, TypeTextsAndIcon)
{
    struct Case {
        unsigned char type;
        const char* text;
        bool icon;
    };
    // The type is matched exactly: a lower-case 'j' is as undefined as 0 or 0xFF, and undefined
    // types show no icon.
    const Case cases[] = {
        {'J', "Uskutečněná cesta.", true},
        {'B', "Násilně přerušená cesta!", true},
        {'S', "Zablokovaný systém!", true},
        {'P', "Cesta s pauzou!", true},
        {0, "Nedefinovaný typ cesty!", false},
        {'j', "Nedefinovaný typ cesty!", false},
        {0xFF, "Nedefinovaný typ cesty!", false},
    };
    for (const Case& c : cases) {
        CJourney j = Journey(c.type);
        // Set for all types, so that the blank pause texts below come from the type and not from
        // an empty pause.
        j.m_pause = "Brno_1:30";
        CInfoJourneyData d = JourneyInfo(j, 1);
        EXPECT_EQ(d.m_typeText, c.text) << int(c.type);
        EXPECT_EQ(d.m_showIcon, c.icon) << int(c.type);
        if (c.type != 'P') {
            EXPECT_EQ(d.m_pauseText, " ") << "only a pause journey shows its pause";
            EXPECT_EQ(d.m_pauseTimeText, " ");
        }
        // Distance and duration are shown for every type, 'S' included.
        EXPECT_EQ(d.m_distanceText, "Vzdalenost 93 km");
        EXPECT_EQ(d.m_durationText, "Doba: 2 hodin 5 minut");
    }
}

TEST(JourneyInfo, PauseSplitAtTheFirstUnderscore)
{
    struct Case {
        const char* pause;
        const char* place;  // after "Pauza: "
        const char* length; // after "Doba pauzy: "
    };
    // The place is padded with spaces to the length of the whole pause text: "Brno_1:30" has 9
    // characters, so "Brno" gets 5 spaces. Later underscores stay in the length part. With nothing
    // after the underscore, as in "Brno_", the text is not split and keeps it.
    const Case cases[] = {
        {"Brno_1:30", "Brno     ", "1:30"},
        {"_1:10", "     ", "1:10"},
        {"Na_Hrad_0:6", "Na         ", "Hrad_0:6"},
        {"Brno_", "Brno_", ""},
        {"", "", ""}, // a journey typed in has no pause text
        {"Brno", "Brno", ""},
    };
    for (const Case& c : cases) {
        CJourney j = Journey('P');
        j.m_pause = c.pause;
        CInfoJourneyData d = JourneyInfo(j, 1);
        EXPECT_EQ(d.m_pauseText, std::string("Pauza: ") + c.place) << c.pause;
        EXPECT_EQ(d.m_pauseTimeText, std::string("Doba pauzy: ") + c.length) << c.pause;
    }
    // The unit's own letters come through in the pause text.
    CJourney j = Journey('P');
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \x8e escape.
    j.m_pause = "\x8e" "atec_0:45"; // Žatec
    EXPECT_EQ(JourneyInfo(j, 1).m_pauseText, "Pauza: Žatec     ");
}

// The pause text of a journey from the unit is kept with the document now
// (after its last journey), so a journey read from a file shows its pause.
TEST(JourneyInfo, PauseJourneyReadFromAFileShowsItsPause)
{
    CCar car;
    auto j = std::make_unique<CJourney>(Journey('P'));
    j->m_pause = "Brno_1:30";
    car.InsertSorted(std::move(j));
    car.Recount();
    LoadResult read = LoadDocumentFromBytes(DocumentBytes(car));
    ASSERT_EQ(read.status, LoadResult::Status::Loaded) << read.message;
    ASSERT_EQ(read.car->m_journeys.GetCount(), 1);
    CInfoJourneyData d;
    // With no scrolling, y = 30 is the first pixel of row 0, the only journey.
    ASSERT_TRUE(BuildJourneyInfo(*read.car, 30, 0, d));
    EXPECT_EQ(d.m_typeText, "Cesta s pauzou!");
    EXPECT_EQ(d.m_pauseText, "Pauza: Brno     ");
    EXPECT_EQ(d.m_pauseTimeText, "Doba pauzy: 1:30");
    EXPECT_EQ(d.m_destinationText, "Cesta: Plzeň");
}

TEST(JourneyInfo, LongDurationAndEndAfterMidnight)
{
    CJourney j = Journey('J');
    // 1505 minutes are 25 hours 5 minutes: the hours do not roll over into days, but the end's
    // date does.
    j.m_duration = 1505;
    CInfoJourneyData d = JourneyInfo(j, 1);
    EXPECT_EQ(d.m_durationText, "Doba: 25 hodin 5 minut");
    EXPECT_EQ(d.m_endText, "Konec: 08:10 15.05.2024");

    j.m_start = Start(2024, 12, 31, 23, 30);
    j.m_duration = 60;
    d = JourneyInfo(j, 1);
    EXPECT_EQ(d.m_startText, "Začátek: 23:30 31.12.2024");
    EXPECT_EQ(d.m_endText, "Konec: 00:30 01.01.2025");
}

CCar CarWith(int n)
{
    CCar car;
    for (int i = 0; i < n; ++i) {
        auto j = std::make_unique<CJourney>(Journey('J'));
        // Distinct, rising starts keep the sorted order equal to the order of insertion.
        j->m_start += i;
        car.InsertSorted(std::move(j));
    }
    car.Recount();
    return car;
}

TEST(JourneyInfo, RowUnderTheClick)
{
    CCar car = CarWith(150);
    struct Case {
        int first, y, sy, index;
    };
    // The row is (y + sy - 30) / 16, counted from the page's first journey: with first = 100, y =
    // 30 + 16 * 4 + 3 falls in row 4, giving index 104.
    const Case cases[] = {
        {0, 29, 0, -1},   // the header
        {0, 30, 0, 0},    // the first pixel of row 0
        {0, 45, 0, 0},
        {0, 46, 0, 1},
        {0, 10, 20, 0},   // scrolled
        {0, 30 + 16 * 99, 0, 99},
        {0, 30 + 16 * 100, 0, -1}, // below the page of 100
        {100, 30 + 16 * 4 + 3, 0, 104},
        {100, 30 + 16 * 49, 0, 149},
        {100, 30 + 16 * 50, 0, -1}, // below the last journey
        {0, -5, 0, -1},
    };
    for (const Case& c : cases) {
        car.m_first = c.first;
        EXPECT_EQ(InfoJourneyIndex(car, c.y, c.sy), c.index) << c.first << " " << c.y << " " << c.sy;
    }
    CCar empty;
    EXPECT_EQ(InfoJourneyIndex(empty, 30, 0), -1);
}

TEST(JourneyInfo, ShowInfoOpensTheDialogWithTheListNumber)
{
    CCar car = CarWith(150);
    car.NextPage();
    car.m_selected = 2;
    RecordingDialogs dialogs;
    // Row 4 of the second page is index 104, shown as number 105 since the list counts from 1.
    car.ShowInfo(500, 30 + 16 * 4 + 8, 0, 0, dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].m_numberText, "Číslo cesty: 105");
    EXPECT_EQ(car.m_selected, 2) << "the dialog changes no selection";

    car.ShowInfo(0, 20, 0, 0, dialogs);          // header
    car.ShowInfo(0, 30 + 16 * 60, 0, 0, dialogs); // below the last journey
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

} // namespace
