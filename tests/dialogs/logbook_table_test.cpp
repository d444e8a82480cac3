// The rules of the logbook table and of the odometer and refuelling dialogs,
// without a window.
#include <gtest/gtest.h>

#include "dialogs/logbook_records.h"
#include "dialogs/logbook_table.h"
#include "model/logbook.h"
#include "support/logbook_fixture.h"

namespace {

using Col = CLogbookTable;

class LogbookTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_table.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
        m_table.Rebuild();
    }
    void Apply(const std::vector<CDetailsChange>& changes)
    {
        for (const CDetailsChange& c : changes)
            m_car->m_journeys.GetAt(c.index)->m_details.Set(c.details);
        m_table.Rebuild();
    }
    std::unique_ptr<CCar> m_car = logbookfixture::MakeCar();
    CLogbookTable m_table{*m_car};
};

TEST_F(LogbookTable, ShowsEveryColumnOfARow)
{
    ASSERT_EQ(m_table.RowCount(), 6);
    const char* expected[Col::kColumnCount] = {"1",    "03.01.2024", "07:30", "09:05", "Praha", "Brno", "",
                                               "",     "120",        "50000", "50120", "Šimek", ""};
    for (int c = 0; c < Col::kColumnCount; ++c)
        EXPECT_EQ(m_table.Text(0, c), expected[c]) << Col::Header(c);
    // The second journey has no origin: the first one's destination, suggested.
    EXPECT_EQ(m_table.Text(1, Col::Origin), "Brno");
    EXPECT_TRUE(m_table.IsSuggested(1, Col::Origin));
    EXPECT_FALSE(m_table.IsSuggested(0, Col::Origin));
    EXPECT_EQ(m_table.Text(2, Col::Kind), "služební");
    EXPECT_EQ(m_table.Text(5, Col::OdometerEnd), "50582");
    EXPECT_EQ(m_table.UnclassifiedCount(), 4);
}

TEST_F(LogbookTable, PeriodAndFilterChooseTheRows)
{
    m_table.SetPeriod(SummaryPeriod{CDate{2024, 1, 10}, CDate{2024, 1, 20}});
    m_table.Rebuild();
    EXPECT_EQ(m_table.RowCount(), 3);
    EXPECT_EQ(m_table.IndexOf(0), 2);
    m_table.SetOnlyUnclassified(true);
    m_table.Rebuild();
    ASSERT_EQ(m_table.RowCount(), 2);
    EXPECT_EQ(m_table.IndexOf(0), 3);
    EXPECT_EQ(m_table.IndexOf(1), 4);
    EXPECT_EQ(m_table.RowOf(4), 1);
    EXPECT_EQ(m_table.RowOf(2), -1);
    EXPECT_EQ(m_table.PeriodCount(), 3);
    EXPECT_EQ(m_table.UnclassifiedCount(), 2);
    // The last day counts whole; a day without journeys gives no rows.
    m_table.SetOnlyUnclassified(false);
    m_table.SetPeriod(SummaryPeriod{CDate{2024, 1, 27}, CDate{2024, 1, 27}});
    m_table.Rebuild();
    EXPECT_EQ(m_table.RowCount(), 1);
    m_table.SetPeriod(SummaryPeriod{CDate{2024, 1, 28}, std::nullopt});
    m_table.Rebuild();
    EXPECT_EQ(m_table.RowCount(), 0);
}

TEST_F(LogbookTable, EditsKeepToTheRules)
{
    const std::string longPurpose(201, 'x');
    using K = JourneyKind;
    const struct {
        int column;
        std::string text;
        bool changes;
        bool error;
        std::string value = "";       // the edited text afterwards (origin, purpose or note)
        std::optional<K> kind = {};   // the kind afterwards (kind column)
    } cases[] = {
        {Col::Purpose, "Servis", true, false, "Servis"},
        {Col::Purpose, "  Servis  ", true, false, "Servis"},
        {Col::Purpose, longPurpose, false, true},
        {Col::Purpose, "", false, false}, // as it is
        {Col::Kind, "S", true, false, "", K::Business},
        {Col::Kind, "P", true, false, "", K::Private},
        {Col::Kind, "soukromá", true, false, "", K::Private},
        {Col::Kind, "služební", true, false, "", K::Business},
        {Col::Kind, "jiná", false, true},
        {Col::Origin, "Brno", true, false, "Brno"}, // confirming the suggestion makes it the journey's own
        {Col::Note, "řádek\ndruhý", true, false, "řádek\ndruhý"},
        {Col::Note, std::string("a\x01"), false, true},
        {Col::Destination, "Jinam", false, false}, // not edited here
        {Col::Km, "5", false, false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto change = m_table.Edit(1, c.column, c.text, error);
        EXPECT_EQ(change.has_value(), c.changes) << c.column << " " << c.text;
        EXPECT_EQ(!error.empty(), c.error) << c.column << " " << c.text << ": " << error;
        if (!change)
            continue;
        EXPECT_EQ(change->index, 1);
        const CJourneyDetails& d = change->details;
        if (c.column == Col::Kind) {
            ASSERT_TRUE(c.kind.has_value());
            EXPECT_EQ(d.Kind(), *c.kind) << c.text;
        } else {
            const std::string_view now = c.column == Col::Purpose ? d.Purpose()
                                         : c.column == Col::Origin ? d.Origin()
                                                                   : d.Note();
            EXPECT_EQ(now, c.value) << c.column << " " << c.text;
        }
    }
    std::string error;
    auto purpose = m_table.Edit(1, Col::Purpose, "  Servis ", error);
    ASSERT_TRUE(purpose);
    EXPECT_EQ(purpose->details.Purpose(), "Servis");
    auto origin = m_table.Edit(1, Col::Origin, "Brno", error);
    ASSERT_TRUE(origin);
    Apply({*origin});
    EXPECT_FALSE(m_table.IsSuggested(1, Col::Origin));
}

TEST_F(LogbookTable, SeveralRowsAndTheSameDestination)
{
    // Purpose and kind for rows 0, 1 and 3; the kind alone keeps the purposes.
    auto changes = m_table.SetForRows({3, 0, 1, 0}, std::string("Cesta za zákazníkem"), JourneyKind::Business);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].index, 0);
    EXPECT_EQ(changes[2].index, 3);
    EXPECT_EQ(changes[1].details.Purpose(), "Cesta za zákazníkem");
    EXPECT_EQ(m_table.SetForRows({2}, std::nullopt, JourneyKind::Business).size(), 0u); // already so
    const auto kindOnly = m_table.SetForRows({2}, std::nullopt, JourneyKind::Private);
    ASSERT_EQ(kindOnly.size(), 1u);
    EXPECT_EQ(kindOnly[0].details.Purpose(), "Jednání u zákazníka");

    // Row 2 (Brno, business): the other unclassified journeys to Brno.
    const auto same = m_table.SameForDestination(2);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].index, 0);
    EXPECT_EQ(same[1].index, 4);
    for (const auto& c : same) {
        EXPECT_EQ(c.details.Kind(), JourneyKind::Business);
        EXPECT_EQ(c.details.Purpose(), "Jednání u zákazníka");
    }
    EXPECT_EQ(same[0].details.Origin(), "Praha"); // its own origin stays
    // Undo: the details as they are now.
    const auto before = m_table.Current(same);
    Apply(same);
    EXPECT_EQ(m_table.UnclassifiedCount(), 2);
    Apply(before);
    EXPECT_EQ(m_table.UnclassifiedCount(), 4);
}

TEST_F(LogbookTable, TheSameDestinationGivesOnlyWhatTheJourneyHas)
{
    // The Brno journeys: row 0 without purpose or kind, row 4 unclassified
    // with a purpose of its own.
    Apply(m_table.SetForRows({4}, std::string("Servis"), std::nullopt));
    ASSERT_EQ(m_table.Text(4, Col::Purpose), "Servis");

    // Nothing to give: the purpose of row 4 stays.
    EXPECT_TRUE(m_table.SameForDestination(0).empty());

    // A kind without a purpose: the kind goes on, the purpose stays.
    Apply(m_table.SetForRows({0}, std::nullopt, JourneyKind::Private));
    auto kindOnly = m_table.SameForDestination(0);
    ASSERT_EQ(kindOnly.size(), 1u);
    EXPECT_EQ(kindOnly[0].index, 4);
    EXPECT_EQ(kindOnly[0].details.Kind(), JourneyKind::Private);
    EXPECT_EQ(kindOnly[0].details.Purpose(), "Servis");

    // A purpose without a kind: the purpose goes on, the kind stays unset.
    Apply(m_table.SetForRows({0}, std::string(), JourneyKind::Unclassified));
    auto purposeOnly = m_table.SameForDestination(4);
    ASSERT_EQ(purposeOnly.size(), 1u);
    EXPECT_EQ(purposeOnly[0].index, 0);
    EXPECT_EQ(purposeOnly[0].details.Purpose(), "Servis");
    EXPECT_EQ(purposeOnly[0].details.Kind(), JourneyKind::Unclassified);
}

TEST_F(LogbookTable, CopyFromAboveTakesTheCellAbove)
{
    std::string error;
    auto kind = m_table.CopyFromAbove(3, Col::Kind, error); // from row 2: business
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->details.Kind(), JourneyKind::Business);
    EXPECT_FALSE(m_table.CopyFromAbove(0, Col::Kind, error));        // nothing above
    EXPECT_FALSE(m_table.CopyFromAbove(3, Col::Destination, error)); // not edited
    auto origin = m_table.CopyFromAbove(2, Col::Origin, error);     // the suggestion above, as own text
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->details.Origin(), "Brno");
}

TEST(LogbookNumbers, ParsedAndShownTheCzechWay)
{
    EXPECT_EQ(ParseKm("125 430"), 125430u);
    EXPECT_EQ(ParseKm("0"), 0u);
    EXPECT_FALSE(ParseKm("12,5"));
    EXPECT_FALSE(ParseKm(""));
    EXPECT_FALSE(ParseKm("-3"));
    EXPECT_EQ(ParseLitres("45,5"), 45500);
    EXPECT_EQ(ParseLitres("45.125"), 45125);
    EXPECT_FALSE(ParseLitres("45,1255"));
    EXPECT_FALSE(ParseLitres("0"));
    EXPECT_EQ(ParsePrice("1 234,50"), 123450);
    // No more than the export's JSON carries back to import.
    EXPECT_EQ(ParseKm("999 999 999 999"), kMaxOdometerKm);
    EXPECT_FALSE(ParseKm("1 000 000 000 000"));
    EXPECT_EQ(ParseLitres("1 000 000 000"), kMaxMillilitres);
    EXPECT_FALSE(ParseLitres("1 000 000 000,001"));
    EXPECT_EQ(ParsePrice("1 000 000 000 000"), kMaxPrice);
    EXPECT_FALSE(ParsePrice("1 000 000 000 000,01"));
    EXPECT_EQ(ParsePrice("99"), 9900);
    EXPECT_FALSE(ParsePrice("1,234"));
    EXPECT_EQ(FormatLitres(45500), "45,50");
    EXPECT_EQ(FormatLitres(45125), "45,13");
    EXPECT_EQ(FormatPrice(123450), "1 234,50");
    EXPECT_EQ(FormatPrice(5), "0,05");
    SummaryTotals t;
    EXPECT_EQ(FormatShare(BusinessShare(t)), "–");
    t.distance = 622;
    t.businessDistance = 118;
    EXPECT_EQ(FormatShare(BusinessShare(t)), "19,0 %");
}

// A refused number is told its limit in numbers, the very limit the
// parsers keep, never in words ("do miliardy").
TEST(LogbookRecords, RulesSayTheLimitsInNumbers)
{
    const std::string nb = "\u00A0";
    const struct {
        std::string rule, limit;
        bool limitAccepted, oneMoreRefused;
    } cases[] = {
        {KmRule(), "999" + nb + "999" + nb + "999" + nb + "999" + nb + "km", ParseKm("999 999 999 999").has_value(),
         !ParseKm("1 000 000 000 000")},
        {LitresRule(), "1" + nb + "000" + nb + "000" + nb + "000" + nb + "l", ParseLitres("1 000 000 000").has_value(),
         !ParseLitres("1 000 000 000,001")},
        {PriceRule(), "1" + nb + "000" + nb + "000" + nb + "000" + nb + "000" + nb + "Kč",
         ParsePrice("1 000 000 000 000").has_value(), !ParsePrice("1 000 000 000 000,01")},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.rule.find("nejvýše " + c.limit), std::string::npos) << c.rule;
        EXPECT_EQ(c.rule.find("miliard"), std::string::npos) << c.rule;
        EXPECT_EQ(c.rule.find("bilion"), std::string::npos) << c.rule;
        EXPECT_TRUE(c.limitAccepted) << c.rule;
        EXPECT_TRUE(c.oneMoreRefused) << c.rule;
    }
}

} // namespace

// Tab through a cell (the text only passed through) changes nothing, not
// even a suggested origin; typed or confirmed with Enter, it is taken.
TEST(LogbookTableEdit, ATextOnlyPassedThroughChangesNothing)
{
    auto car = logbookfixture::MakeCar();
    CLogbookTable table(*car);
    table.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    table.Rebuild();
    ASSERT_TRUE(table.IsSuggested(1, CLogbookTable::Origin));
    using How = CLogbookTable::EditHow;
    const struct {
        int column;
        const char* text;
        How how;
        bool changes;
    } cases[] = {
        {CLogbookTable::Origin, "Brno", How::PassedThrough, false},
        {CLogbookTable::Origin, "Brno", How::Confirmed, true},
        {CLogbookTable::Origin, "Brno", How::Typed, true},
        {CLogbookTable::Purpose, "Servis", How::PassedThrough, false},
        {CLogbookTable::Purpose, "Servis", How::Typed, true},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(table.Edit(1, c.column, c.text, error, c.how).has_value(), c.changes) << c.column << " " << c.text;
        EXPECT_EQ(error, "");
    }
}
