#include <gtest/gtest.h>

#include <memory>

#include "model/car.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/journey_key.h"

namespace {

CJourney Make(std::int32_t start, const char* dest = "Brno", const char* driver = "Novák", unsigned km = 10,
              unsigned minutes = 20, unsigned char type = 'B')
{
    CJourney j(start);
    j.m_type = type;
    j.m_destination = dest;
    j.m_driver = driver;
    j.m_distance = km;
    j.m_duration = minutes;
    return j;
}

TEST(JourneyKey, TypeAndPauseDoNotCountEveryOtherFieldDoes)
{
    const CJourney base = Make(100);
    CJourney edited = base;
    edited.m_type = 'J';
    edited.m_pause = "oběd_0:30";
    EXPECT_TRUE(SameJourney(base, edited));
    EXPECT_EQ(JourneyKeyHash(base), JourneyKeyHash(edited));

    const CJourney others[] = {Make(101), Make(100, "Brn"), Make(100, "Brno", "Novak"), Make(100, "Brno", "Novák", 11),
                               Make(100, "Brno", "Novák", 10, 21)};
    for (const CJourney& o : others)
        EXPECT_FALSE(SameJourney(base, o)) << o.m_start << " " << o.m_destination;
}

TEST(JourneyKey, KnownJourneysAreThoseTheCarHeldBefore)
{
    CCar car;
    for (int i = 0; i < 10; ++i)
        car.InsertSorted(std::make_unique<CJourney>(Make(i * 100)));
    CKnownJourneys known(car);
    // The latest journey: only the tail needs looking at.
    EXPECT_TRUE(known.Contains(Make(900, "Brno", "Novák", 10, 20, 'J')));
    EXPECT_EQ(known.Indexed(), 1u);
    EXPECT_FALSE(known.Contains(Make(950)));
    // A new journey filed now is not one the car held before.
    car.InsertSorted(std::make_unique<CJourney>(Make(950)));
    EXPECT_FALSE(known.Contains(Make(950)));
    // An early one reaches back through the list, past the new journey.
    EXPECT_TRUE(known.Contains(Make(200)));
    EXPECT_FALSE(known.Contains(Make(200, "Praha")));
    EXPECT_EQ(known.Indexed(), 8u);
    EXPECT_TRUE(known.Contains(Make(0)));
    EXPECT_FALSE(known.Contains(Make(-5)));
    EXPECT_EQ(known.Indexed(), 10u);
}

TEST(JourneyKey, EqualStartsAreAllLookedAt)
{
    CCar car;
    car.InsertSorted(std::make_unique<CJourney>(Make(50, "A")));
    car.InsertSorted(std::make_unique<CJourney>(Make(50, "B")));
    car.InsertSorted(std::make_unique<CJourney>(Make(50, "C")));
    CKnownJourneys known(car);
    EXPECT_TRUE(known.Contains(Make(50, "A")));
    EXPECT_TRUE(known.Contains(Make(50, "C")));
    EXPECT_FALSE(known.Contains(Make(50, "D")));
}

TEST(JourneyKey, ListOutOfStartOrderIsLookedAtWhole)
{
    // As a file may hold it: a late journey stored before an early one.
    CCar car;
    car.m_journeys.AddTail(std::make_unique<CJourney>(Make(900, "Pozdě")));
    car.m_journeys.AddTail(std::make_unique<CJourney>(Make(100, "Brzy")));
    ASSERT_FALSE(car.m_journeys.IsSorted());
    CKnownJourneys known(car);
    EXPECT_TRUE(known.Contains(Make(100, "Brzy")));
    EXPECT_TRUE(known.Contains(Make(900, "Pozdě")));
    car.InsertSorted(std::make_unique<CJourney>(Make(500, "Nová")));
    EXPECT_FALSE(known.Contains(Make(500, "Nová")));
    EXPECT_TRUE(known.Contains(Make(100, "Brzy")));
}

} // namespace

// The keys of downloaded journeys: one fixed value per journey (the same on
// every system: the document keeps it), asked journeys remembered only once
// the download is over, and kept in the block, no part of the history's
// state; a car without them writes the file it always wrote.
TEST(DownloadedKeys, RememberedAndKeptInTheFile)
{
    const CJourney a = Make(100), b = Make(200, "Praha");
    EXPECT_EQ(DownloadedKey(a), 0x0361875c2da64e12ull) << std::hex << DownloadedKey(a);
    CJourney edited = a;
    edited.m_type = 'J';
    edited.m_pause = "oběd_0:30";
    EXPECT_EQ(DownloadedKey(a), DownloadedKey(edited));
    EXPECT_NE(DownloadedKey(a), DownloadedKey(Make(100, "Brno", "Novák", 11)));

    CCar car;
    const std::string plain = DocumentBytes(car);
    car.InsertSorted(std::make_unique<CJourney>(b));
    car.Recount();
    const std::string withJourney = DocumentBytes(car);
    {
        CKnownJourneys known(car);
        EXPECT_EQ(known.Find(a), CKnownJourneys::EKnown::No);
        EXPECT_EQ(known.Find(b), CKnownJourneys::EKnown::InLogbook);
        EXPECT_EQ(known.Find(a), CKnownJourneys::EKnown::No) << "remembered only once the download is over";
        known.Remember(car);
    }
    EXPECT_EQ(car.m_downloaded.Keys().size(), 2u);
    EXPECT_TRUE(car.m_downloaded.Contains(DownloadedKey(a)));
    // b deleted since: still known, as downloaded.
    car.m_journeys.RemoveAt(0);
    car.Recount();
    CKnownJourneys again(car);
    EXPECT_EQ(again.Find(b), CKnownJourneys::EKnown::Downloaded);
    EXPECT_EQ(again.Find(a), CKnownJourneys::EKnown::Downloaded);
    EXPECT_EQ(again.Find(Make(300)), CKnownJourneys::EKnown::No);

    // In the file: the journeys' bytes first, as always, then the block.
    const std::string bytes = DocumentBytes(car);
    EXPECT_EQ(bytes.substr(0, plain.size()), plain);
    EXPECT_NE(bytes.find("DKEY"), std::string::npos);
    LoadResult loaded = LoadDocumentFromBytes(bytes);
    ASSERT_FALSE(loaded.Failed()) << loaded.message;
    EXPECT_EQ(loaded.car->m_downloaded.Keys(), car.m_downloaded.Keys());
    EXPECT_FALSE(loaded.car->m_block.damage.Any());
    // No part of the history's state: a download that filed nothing may add keys.
    CCar other;
    other.InsertSorted(std::make_unique<CJourney>(b));
    other.Recount();
    const CDigest state = StateDigest(other);
    other.m_downloaded.Add({DownloadedKey(a), DownloadedKey(b)});
    EXPECT_EQ(StateDigest(other), state);
    // Without keys, the file as it always was.
    other.m_downloaded = CDownloadedKeys();
    EXPECT_EQ(DocumentBytes(other), withJourney);

    // Keys out of order are refused: the section is damaged, the journeys open.
    CDownloadedKeys keys;
    EXPECT_FALSE(keys.Assign({5, 3}));
    EXPECT_FALSE(keys.Assign({3, 3}));
    EXPECT_TRUE(keys.Assign({3, 5}));
    keys.Add({9, 1, 5, 1});
    EXPECT_EQ(keys.Keys(), (std::vector<std::uint64_t>{1, 3, 5, 9}));
}
