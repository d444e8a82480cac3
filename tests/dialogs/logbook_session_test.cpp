// An editing session of the logbook table without a window: its undo while
// the journeys change beside it, the kind typed by its first letters, the
// status line, the purposes offered, the period it opens on, Delete in a
// cell; and the names and numbers its dialogs show.
#include <gtest/gtest.h>

#include <optional>

#include "dialogs/export_name.h"
#include "dialogs/logbook_records.h"
#include "dialogs/logbook_session.h"
#include "model/history.h"
#include "model/logbook_changes.h"
#include "support/logbook_fixture.h"

namespace {

using Col = CLogbookTable;

// Gives each test its own car with journeys in January 2024 and a session already showing that
// month, so row numbers and list indexes coincide until a test changes the journeys or the filter.
class LogbookSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_session.Table().SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
        // The rows are worked out here; a new period, filter or change of journeys needs another
        // Rebuild before rows are read.
        m_session.Table().Rebuild();
    }
    // A change as the window makes it: into the car, then noted for undo.
    void Change(const std::vector<CDetailsChange>& changes)
    {
        // Receives the details as they were before the change; Done keeps them as one undo step,
        // however many journeys the change touched.
        std::vector<CDetailsChange> before;
        std::string refusal;
        // A failed ASSERT leaves only this helper, not the calling test. The refused change is
        // then not noted for undo.
        ASSERT_TRUE(ChangeJourneyDetails(*m_car, changes, before, refusal)) << refusal;
        m_session.Done(before);
        m_session.Table().Rebuild();
    }
    const CJourneyDetails& Details(int index) { return m_car->m_journeys.GetAt(index)->m_details.Get(); }

    // Must stay declared before m_session, which is initialised from *m_car; members are built in
    // declaration order and destroyed in reverse.
    std::unique_ptr<CCar> m_car = logbookfixture::MakeCar();
    CLogbookSession m_session{*m_car};
};

TEST_F(LogbookSession, UndoFindsItsJourneysAfterTheListChangedBesideIt)
{
    std::string error;
    Change({*m_session.Table().Edit(3, Col::Purpose, "Servis", error)});
    // A second step on top of the purpose: rows 0 and 4 change together and are undone together.
    Change(m_session.Table().SetForRows({0, 4}, std::nullopt, JourneyKind::Private));
    EXPECT_TRUE(m_session.CanUndo());

    // The main window adds a journey before all of them and deletes journey 5
    // (list index 4, now 5): the undo of the kinds finds journey 1 one place
    // further and leaves the deleted one out.
    logbookfixture::AddJourney(*m_car, logbookfixture::At(2024, 1, 1, 6, 0), "Ostrava", "Nový", 300, 200);
    // Makes sure that the new journey really went to the front and pushed the first one from index
    // 0 to 1; the indexes below depend on it.
    ASSERT_EQ(m_car->m_journeys.GetAt(1)->m_details.Get().Kind(), JourneyKind::Private);
    m_car->m_journeys.RemoveAt(5);
    // The newest step comes back first. It held two journeys, but one has been deleted, so a
    // single change remains, carrying the old kind and the present index.
    auto undo = m_session.TakeUndo();
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].index, 1);
    EXPECT_EQ(undo[0].details.Kind(), JourneyKind::Unclassified);

    // The purpose's undo: journey 4 is at list index 4 now.
    undo = m_session.TakeUndo();
    ASSERT_EQ(undo.size(), 1u);
    // Its index was 3 when the purpose was edited. The insertion in front moved it to 4, and the
    // removal at 5 lay behind it and moved nothing.
    EXPECT_EQ(undo[0].index, 4);
    EXPECT_EQ(undo[0].details.Purpose(), "");
    EXPECT_FALSE(m_session.CanUndo());
    // Asking with no steps left gives an empty list, not an error.
    EXPECT_TRUE(m_session.TakeUndo().empty());

    // Another document: nothing to undo.
    Change(m_session.Table().SetForRows({0}, std::string("Pošta"), std::nullopt));
    auto other = logbookfixture::MakeCar();
    // Starting on another car drops the step noted just above, whose journeys belong to the first
    // car.
    m_session.Start(*other);
    EXPECT_FALSE(m_session.CanUndo());
}

TEST(LogbookKindTyped, FirstLettersReachTheKind)
{
    // Typed text must be a beginning of "služební" or "soukromá", in either case, accented
    // capitals included. A lone "s" fits both and goes to business, so private needs "so" or the
    // shortcut "p". That shortcut is the single letter only: "pr" gives nothing, and neither does
    // empty text or a word with a letter too many.
    const struct {
        const char* typed;
        std::optional<JourneyKind> kind;
    } cases[] = {
        {"s", JourneyKind::Business},
        {"sl", JourneyKind::Business},
        {"SLU", JourneyKind::Business},
        {"služební", JourneyKind::Business},
        {"SLUŽ", JourneyKind::Business},
        {"so", JourneyKind::Private},
        {"Sou", JourneyKind::Private},
        {"SOUKROMÁ", JourneyKind::Private},
        {"p", JourneyKind::Private},
        {"P", JourneyKind::Private},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"sx", std::nullopt},
        {"pr", std::nullopt},
        {"soukromáá", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLogbookSession::KindFromTyped(c.typed), c.kind) << c.typed;
}

TEST_F(LogbookSession, StatusLineSaysWhatHolds)
{
    EXPECT_EQ(m_session.StatusText(), "Cest v období: 6, nezařazených: 4");
    m_session.Table().SetOnlyUnclassified(true);
    m_session.Table().Rebuild();
    m_session.SetResult("změněno cest: 2");
    // The filter adds its remark but leaves the counts alone: they describe the period, not the
    // rows on display. The result of the last action follows after the dash.
    EXPECT_EQ(m_session.StatusText(), "Cest v období: 6, nezařazených: 4 (zobrazeny jen nezařazené) — změněno cest: 2");
    // Without this the result would still trail the texts compared below.
    m_session.ClearResult();
    m_session.Table().SetOnlyUnclassified(false);

    // The closed period, and the journey of the current row when it is closed.
    std::string message;
    ASSERT_TRUE(ClosePeriod(*m_car, "2024-01-10", message)) << message;
    m_session.Table().Rebuild();
    EXPECT_TRUE(m_session.Table().IsClosed(2));
    EXPECT_FALSE(m_session.Table().IsClosed(3));
    // Row 3 is open, so only the closed period is added; for the closed row 2 the line also names
    // the journey, by its number 3 and not by its index.
    EXPECT_EQ(m_session.StatusText(3), "Cest v období: 6, nezařazených: 4, období do 10. 1. 2024 je uzavřené");
    EXPECT_EQ(m_session.StatusText(2), "Cest v období: 6, nezařazených: 4, období do 10. 1. 2024 je uzavřené — "
                                       "jízda č. 3 je uzavřená, měnit ji nelze");

    // The period ends before it starts, so it contains no days. Row 0 does not exist then, and the
    // status line must cope with being asked about it. Comparing find with 0 checks only how the
    // text begins.
    m_session.Table().SetPeriod(SummaryPeriod{CDate{2024, 1, 31}, CDate{2024, 1, 1}});
    m_session.Table().Rebuild();
    EXPECT_EQ(m_session.StatusText(0).find(std::string("Cest v období: 0, nezařazených: 0 — ") + kNoDaysNote), 0u);
}

TEST_F(LogbookSession, SameForDestinationIsThereWhereItChangesSomething)
{
    // Row 2 (Brno, business) gives to rows 0 and 4; row 0 has nothing to
    // give; Kolín has no other journey.
    const struct {
        // The row may be -1 for no selection. The reason is compared only where the command is
        // unavailable.
        int row;
        bool can;
        const char* nothing;
    } cases[] = {
        {2, true, ""},
        {0, false, "vybraná cesta nemá účel ani druh jízdy"},
        {5, false, "žádná další nezařazená cesta se stejným cílem"},
        {-1, false, "není vybraná žádná cesta"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_session.CanSameForDestination(c.row), c.can) << c.row;
        if (!c.can) {
            EXPECT_EQ(m_session.NothingForDestination(c.row), c.nothing) << c.row;
        }
    }
    // Rows 0 and 4 take over the kind and purpose of row 2 and are no longer unclassified, so a
    // second run would find no receiver.
    Change(m_session.Table().SameForDestination(2));
    EXPECT_FALSE(m_session.CanSameForDestination(2)) << "nothing left to give";
}

TEST_F(LogbookSession, PurposesOfferedAreTheCarsThenThoseGiven)
{
    EXPECT_EQ(m_session.Purposes(), std::vector<std::string>{"Jednání u zákazníka"});
    // True means that the purpose is new to the list; a repeated or an empty one is turned down
    // and the list stays as it was.
    EXPECT_TRUE(m_session.RememberPurpose("Servis"));
    EXPECT_FALSE(m_session.RememberPurpose("Servis"));
    EXPECT_FALSE(m_session.RememberPurpose(""));
    EXPECT_EQ(m_session.Purposes(), (std::vector<std::string>{"Jednání u zákazníka", "Servis"}));
}

TEST_F(LogbookSession, DeleteEmptiesTheEditableCells)
{
    std::string error;
    // Row 0 gets a note first, so that clearing it below has something to remove.
    Change({*m_session.Table().Edit(0, Col::Note, "tam a zpět", error)});
    // Row 2: purpose and kind in one change; row 0: its origin and note (the
    // origin goes back to none), its date is not edited.
    const auto changes = m_session.Table().Clear(
        {{2, Col::Purpose}, {0, Col::Date}, {2, Col::Kind}, {0, Col::Origin}, {0, Col::Note}, {1, Col::Purpose}});
    // Six cells shrink to two changes: cells of one row are merged, the date is skipped, and the
    // rows come out in ascending order although row 2 was named first.
    ASSERT_EQ(changes.size(), 2u) << "row 1 has no purpose to clear";
    EXPECT_EQ(changes[0].index, 0);
    EXPECT_EQ(changes[0].details.Origin(), "");
    EXPECT_EQ(changes[0].details.Note(), "");
    EXPECT_EQ(changes[1].index, 2);
    EXPECT_EQ(changes[1].details.Purpose(), "");
    EXPECT_EQ(changes[1].details.Kind(), JourneyKind::Unclassified);
}

TEST(LogbookStartPeriod, TheRememberedPeriodElseAMonthWithJourneys)
{
    auto car = logbookfixture::MakeCar(); // January 2024
    const SummaryPeriod january{CDate{2024, 1, 1}, CDate{2024, 1, 31}};
    // An open-ended period in a year without journeys: it shows that a remembered period is taken
    // as it is, without looking for journeys in it.
    const SummaryPeriod kept{CDate{2023, 6, 1}, std::nullopt};
    CCar empty;
    // The order of choice is the remembered period, the month of today if it has journeys, the
    // latest month that has some, and finally the month of today. The fourth case has a today
    // earlier than the journeys, and the last expects the true month end, 28 February 2026.
    const struct {
        const char* name;
        const CCar* car;
        std::optional<SummaryPeriod> remembered;
        CDate today;
        SummaryPeriod expected;
    } cases[] = {
        {"remembered", car.get(), kept, CDate{2026, 3, 5}, kept},
        {"this month has journeys", car.get(), std::nullopt, CDate{2024, 1, 20}, january},
        {"this month has none: the latest month with journeys", car.get(), std::nullopt, CDate{2026, 3, 5}, january},
        {"an earlier month: still the latest with journeys", car.get(), std::nullopt, CDate{2023, 11, 2}, january},
        {"no journeys at all: this month", &empty, std::nullopt, CDate{2026, 2, 5},
         SummaryPeriod{CDate{2026, 2, 1}, CDate{2026, 2, 28}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLogbookSession::StartPeriod(*c.car, c.remembered, c.today), c.expected) << c.name;
}

TEST(ExportName, PlateAndPeriod)
{
    // A period that is exactly a month or a year is shortened to "2026-03" or "2026", with the
    // month's real length deciding, hence 29 February 2024. One day is written once, an open side
    // becomes "od" or "do", and no period leaves the plate alone. Characters that Windows forbids
    // in file names turn into dashes, and a blank plate is replaced by "cesty".
    const struct {
        const char* plate;
        SummaryPeriod period;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"2B4 5678", {CDate{2026, 3, 1}, CDate{2026, 3, 31}}, "xlsx", "2B4 5678 2026-03.xlsx"},
        {"2B4 5678", {CDate{2024, 2, 1}, CDate{2024, 2, 29}}, "csv", "2B4 5678 2024-02.csv"},
        {"2B4 5678", {CDate{2026, 1, 1}, CDate{2026, 12, 31}}, "json", "2B4 5678 2026.json"},
        {"2B4 5678", {CDate{2026, 3, 5}, CDate{2026, 3, 20}}, "csv", "2B4 5678 2026-03-05 až 2026-03-20.csv"},
        {"2B4 5678", {CDate{2026, 3, 5}, CDate{2026, 3, 5}}, "csv", "2B4 5678 2026-03-05.csv"},
        {"2B4 5678", {CDate{2026, 3, 5}, std::nullopt}, "csv", "2B4 5678 od 2026-03-05.csv"},
        {"2B4 5678", {std::nullopt, CDate{2026, 3, 5}}, "csv", "2B4 5678 do 2026-03-05.csv"},
        {"2B4 5678", {}, "xlsx", "2B4 5678.xlsx"},
        {"AB/12:34", {}, "csv", "AB-12-34.csv"},
        {"  ", {CDate{2026, 3, 1}, CDate{2026, 3, 31}}, "csv", "cesty 2026-03.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultExportName(c.plate, c.period, c.extension), c.expected) << c.expected;
}

TEST(RefuelLitres, ThreePlacesWhenTheyHaveThree)
{
    // The amounts are whole millilitres. Two decimal places are the minimum, and the third appears
    // only when it is not zero: 45120 gives "45,12" but 45125 gives "45,125".
    const struct {
        std::int64_t ml;
        const char* expected;
    } cases[] = {{45500, "45,50"}, {45125, "45,125"}, {45120, "45,12"},
                 {5, "0,005"},     {1000, "1,00"},    {999999999, "999999,999"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLitresExact(c.ml), c.expected) << c.ml;
        // Rounding to two places would break this: 45125 shown as "45,13" would be read back as
        // 45130, and merely confirming a dialog would alter the record.
        EXPECT_EQ(ParseLitres(FormatLitresExact(c.ml)), c.ml) << "read back as it was kept";
    }
}

} // namespace
