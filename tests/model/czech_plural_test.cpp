// Czech numbers and the words that agree with them.
#include <gtest/gtest.h>

#include "model/czech_plural.h"

namespace {

TEST(CzechPlural, WordsAgreeWithTheCount)
{
    struct Case {
        std::int64_t n;
        const char* journeys;
        const char* bytes;
    };
    // The whole number picks the form, not its last digit: 21, 22 and 104 take the same word as 5,
    // while 1 and 2 to 4 have their own. The sign plays no part, so -1 reads as 1 and -3 as 3.
    const Case cases[] = {
        {0, "0 cest", "0 bajtů"},           {1, "1 cesta", "1 bajt"},
        {2, "2 cesty", "2 bajty"},          {3, "3 cesty", "3 bajty"},
        {4, "4 cesty", "4 bajty"},          {5, "5 cest", "5 bajtů"},
        {11, "11 cest", "11 bajtů"},        {21, "21 cest", "21 bajtů"},
        {22, "22 cest", "22 bajtů"},        {104, "104 cest", "104 bajtů"},
        {240, "240 cest", "240 bajtů"},     {1200, "1 200 cest", "1 200 bajtů"},
        {63249, "63 249 cest", "63 249 bajtů"}, {-1, "-1 cesta", "-1 bajt"},
        {-3, "-3 cesty", "-3 bajty"},       {1000000, "1 000 000 cest", "1 000 000 bajtů"},
    };
    for (const Case& c : cases) {
        // Both checks below carry on after a failure, so the trace tells which count was being
        // tried.
        SCOPED_TRACE(c.n);
        // The forms go in the order one, two to four, everything else including zero.
        EXPECT_EQ(CzechCount(c.n, "cesta", "cesty", "cest"), c.journeys);
        EXPECT_EQ(CzechCount(c.n, "bajt", "bajty", "bajtů"), c.bytes);
    }
    // The verb agrees as the noun does.
    EXPECT_STREQ(CzechForm(1, "přišla", "přišly", "přišlo"), "přišla");
    EXPECT_STREQ(CzechForm(4, "přišla", "přišly", "přišlo"), "přišly");
    EXPECT_STREQ(CzechForm(0, "přišla", "přišly", "přišlo"), "přišlo");
    EXPECT_EQ(CzechNumber(999), "999");
    // Digits are grouped in threes from the right and the minus sign is not counted among them:
    // 12345 splits into 12 and 345.
    EXPECT_EQ(CzechNumber(-12345), "-12 345");
}

} // namespace
