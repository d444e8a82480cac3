#include <gtest/gtest.h>

#include <memory>

#include "model/car.h"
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
