// The history of changes: SHA-256 against the published vectors, the chain
// across save and open, closed periods, and every kind of tampering found.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/history_times.h"
#include "model/sha256.h"
#include "model/timeutil.h"

namespace {

// Every entry recorded under this clock carries the same second, so the chain checks must accept
// equal times in a row. The timestamp also appears literally in findings expected further down, so
// changing the number means changing those texts too.
std::int64_t FixedClock() { return 1'780'000'000; } // 2026-05-28T20:26:40Z

// Holds the fixed clock for one scope. The destructor runs even when an ASSERT leaves the test
// early, so the next test does not inherit the clock. Declare it before HistoryCar() is called,
// since that already records entries.
struct ClockGuard {
    ClockGuard() { SetHistoryClock(FixedClock); }
    ~ClockGuard() { SetHistoryClock(nullptr); }
};

// Turns a local date and hour, minute 0, into the start value a journey stores. A failed
// conversion marks the test as failed but does not stop it. The default hour is why the expected
// descriptions say 08:00.
std::int32_t Start(int y, int m, int d, int h = 8)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, m, d, h, 0, s));
    return s;
}

// Files a journey the way an edit in the program would: insert first, then record. The number
// passed to the history depends on where the sorted insert put the journey, so the two steps
// cannot be swapped. The "before" text is empty because nothing existed earlier.
void Add(CCar& car, const char* dest, std::int32_t start, std::uint32_t km = 10)
{
    auto j = std::make_unique<CJourney>(start);
    j->m_type = 'J';
    j->m_destination = dest;
    // Journey texts hold Czech letters as single bytes, here \xE1 for á, while the history's texts
    // are UTF-8. The entry expected for this driver reads "Novák", so the conversion is tested
    // along the way.
    j->m_driver = "Nov\xE1k";
    j->m_distance = km;
    j->m_duration = 30;
    // The plain pointer is taken before the journey is moved into the car. Afterwards j is empty,
    // yet the journey's number and description are still needed for the entry.
    CJourney* p = j.get();
    car.InsertSorted(std::move(j));
    RecordChange(car, CHistoryChange{"add", JourneyNumber(car, p), "", DescribeJourney(*p), std::nullopt});
}

// A car of three journeys, each added through the history, a closed
// January, and the reopening that undid a first closing.
std::unique_ptr<CCar> HistoryCar()
{
    // Leaves four entries: three additions at indexes 0 to 2 and the closing at index 3. Two
    // journeys fall in the closed January and one, Ostrava, lies outside it. Later tests rely on
    // these positions and counts, so another entry here would shift many expectations.
    auto car = std::make_unique<CCar>();
    Add(*car, "Brno", Start(2026, 1, 10));
    Add(*car, "Plze\xF2", Start(2026, 1, 20));
    Add(*car, "Ostrava", Start(2026, 2, 5));
    std::string message;
    EXPECT_TRUE(ClosePeriod(*car, "2026-01-31", message)) << message;
    return car;
}

// Opens a document from memory and hands the car to the caller. The status check does not stop the
// test, and callers dereference the result at once, so pass only bytes that are expected to load.
std::unique_ptr<CCar> Reload(const std::string& bytes)
{
    LoadResult r = LoadDocumentFromBytes(bytes);
    EXPECT_EQ(r.status, LoadResult::Status::Loaded);
    return std::move(r.car);
}

} // namespace

// Each input goes through the one-call Sha256 and through both engines, once whole and once in
// pieces, and all must give the same digest. Afterwards the two engines are compared with each
// other on lengths for which no published digest is at hand.
TEST(Sha256, FipsVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    // The lengths are 0, 3, 56, 112 and 1,000,000 bytes. With 56 bytes the padding no longer fits
    // the same block: 56 + 1 + 8 is 65, one more than the 64 of a block, so a second block has to
    // be processed.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigestHex(Sha256(c.input)), c.digest) << c.input.size() << " bytes";
        for (Sha256Engine engine : {Sha256Engine::Best, Sha256Engine::Portable}) {
            // Whole, and fed in uneven pieces.
            CSha256 whole(engine);
            whole.Update(c.input);
            EXPECT_EQ(DigestHex(whole.Final()), c.digest);
            CSha256 s(engine);
            // Seven does not divide 64, so pieces straddle block ends: nine of them make 63 bytes
            // and the tenth covers bytes 63 to 69. For the empty input the loop does not run,
            // which tests Final without a preceding Update.
            for (std::size_t at = 0; at < c.input.size(); at += 7)
                s.Update(std::string_view(c.input).substr(at, 7));
            EXPECT_EQ(DigestHex(s.Final()), c.digest);
        }
    }
    // The processor's SHA extensions (where there are any) against the
    // portable rounds: every length over the first blocks and its padding,
    // in pieces that end inside and across blocks.
    std::string bytes(700, '\0');
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced. The
    // multiplication wraps, which is well defined for unsigned numbers, and the byte is taken from
    // bit 16 up because the low bits of such a generator repeat quickly.
    std::uint32_t x = 11;
    for (char& ch : bytes) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 16);
    }
    // Lengths 0 to 200 are tried one by one, which takes in the points where padding spills into
    // another block, such as 55 to 56 and 119 to 120. From there the step is 37: 237, 274 and so
    // on up to 681.
    for (std::size_t n = 0; n <= bytes.size(); n += (n < 200 ? 1 : 37)) {
        const std::string_view input = std::string_view(bytes).substr(0, n);
        CSha256 best, portable(Sha256Engine::Portable);
        // Piece sizes grow with the position: 1 byte at 0, 2 at 1, 4 at 3, 8 at 7, up to 64 at 63,
        // a full block's worth that starts one byte before a block end. The step and both substr
        // lengths must use the same formula, or bytes would be skipped or fed twice. substr
        // shortens the last piece.
        for (std::size_t at = 0; at < n; at += 1 + at % 97) {
            best.Update(input.substr(at, 1 + at % 97));
            portable.Update(input.substr(at, 1 + at % 97));
        }
        ASSERT_EQ(DigestHex(best.Final()), DigestHex(portable.Final())) << n;
    }
    CDigest d;
    // Upper-case hex digits are accepted although DigestHex writes lower case, so a digest may be
    // typed either way. A text of the wrong length is refused.
    EXPECT_TRUE(DigestFromHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", d));
    EXPECT_EQ(d, Sha256("abc"));
    EXPECT_FALSE(DigestFromHex("ba78", d));
}

TEST(History, SurvivesSaveAndOpenAndOnlyAddsTheBlock)
{
    ClockGuard clock;
    auto car = HistoryCar();
    // The lines below index into the entries, so a wrong count has to stop the test here.
    ASSERT_EQ(car->m_history.entries.size(), 4u);
    const CHistoryEntry& first = car->m_history.entries[0];
    EXPECT_EQ(first.action, "add");
    EXPECT_EQ(first.journey, 1);
    EXPECT_EQ(first.after, "2026-01-10 08:00, Brno, Novák, 10 km, 0:30, typ J");
    EXPECT_EQ(first.time, FixedClock());
    // This is the link that makes the entries a chain: each stores the digest of the one before
    // it. Changing an earlier entry therefore shows in its successor.
    EXPECT_EQ(car->m_history.entries[1].prev, EntryDigest(first));

    const std::string bytes = DocumentBytes(*car);
    auto back = Reload(bytes);
    EXPECT_EQ(back->m_history.entries, car->m_history.entries);
    EXPECT_EQ(back->m_history.ClosedDay(), "2026-01-31");
    // Opening and saving again must not change a byte, otherwise merely resaving a book would
    // alter the file.
    EXPECT_EQ(DocumentBytes(*back), bytes);
    EXPECT_TRUE(VerifyHistory(*back, std::nullopt, "").Whole());

    // Without the history the file is the journeys alone, as always.
    CCar plain;
    // The journeys are moved over as a whole instead of through InsertSorted, so Recount has to
    // follow. The saved plain car must then be an exact prefix of the file with history, which
    // shows that the block is appended after the journeys and nothing before it changes.
    plain.m_journeys = std::move(back->m_journeys);
    plain.Recount();
    EXPECT_EQ(bytes.substr(0, DocumentBytes(plain).size()), DocumentBytes(plain));
}

TEST(History, ClosedPeriodRulesAndReopenNeedsAReason)
{
    ClockGuard clock;
    auto car = HistoryCar();
    // The closing day belongs to the period up to its end: 23:00 on 31 January is closed, midnight
    // on 1 February is open.
    EXPECT_TRUE(IsClosed(*car, Start(2026, 1, 31, 23)));
    EXPECT_FALSE(IsClosed(*car, Start(2026, 2, 1, 0)));
    EXPECT_NE(ClosedRefusal(*car).find("31. 1. 2026"), std::string::npos);
    EXPECT_NE(ClosedRefusal(*car).find("Otevřít období"), std::string::npos);
    // On paper: the closing day and the head's first 16 digits.
    const std::string head16 = DigestHex(car->m_history.Head()).substr(0, 16);
    // These 16 digits are what VerifyHistory later accepts as the printed head. They have to be
    // taken before the reopening below, because each new entry changes the head.
    EXPECT_EQ(HistoryFooter(*car), "Uzavřeno do 31. 1. 2026, historie " + head16);

    std::string message;
    // A closing cannot move back to an earlier day; that takes a reopening. The next line tries 30
    // February, a day that does not exist.
    EXPECT_FALSE(ClosePeriod(*car, "2026-01-15", message));
    EXPECT_FALSE(ClosePeriod(*car, "2026-02-30", message));
    // A reason made only of spaces counts as none, and the refusal tells the user that a reason is
    // missing.
    EXPECT_FALSE(ReopenPeriod(*car, "  ", message));
    EXPECT_NE(message.find("důvod"), std::string::npos);
    EXPECT_TRUE(ReopenPeriod(*car, "Oprava překlepu v cíli", message));
    EXPECT_EQ(car->m_history.ClosedDay(), "");
    EXPECT_FALSE(IsClosed(*car, Start(2026, 1, 10)));
    EXPECT_EQ(car->m_history.entries.back().reason, std::optional<std::string>("Oprava překlepu v cíli"));
    // The period is already open at this point, so even a proper reason does not bring a second
    // reopening.
    EXPECT_FALSE(ReopenPeriod(*car, "znovu", message));
}

TEST(History, DownloadIsOneEntryAndMarksJourneysOfTheClosedPeriod)
{
    ClockGuard clock;
    auto car = HistoryCar();
    const std::size_t before = car->m_history.entries.size();
    CFilingLog log(*car);
    // While m_filing points to the log, the inserted journeys are noted there instead of each
    // getting an entry of its own. The log lives on the stack, so the pointer is cleared again,
    // and Record then writes one entry for the whole download.
    car->m_filing = &log;
    for (std::int32_t start : {Start(2026, 1, 29), Start(2026, 1, 30), Start(2026, 1, 31, 23), Start(2026, 2, 1, 0),
                               Start(2026, 2, 2)}) {
        auto j = std::make_unique<CJourney>(start);
        j->m_destination = "Unit";
        car->InsertSorted(std::move(j));
    }
    car->m_filing = nullptr;
    log.Record(*car);
    ASSERT_EQ(car->m_history.entries.size(), before + 1);
    const CHistoryEntry& e = car->m_history.entries.back();
    EXPECT_EQ(e.action, "download");
    EXPECT_EQ(e.journey, 0);
    EXPECT_NE(e.after.find("uložené jízdy: 5"), std::string::npos);
    // The three are 29 January, 30 January and 31 January at 23:00. The journey at midnight on 1
    // February and the one on 2 February are outside the closed period. The entry's journey number
    // is 0 because it stands for five journeys, not one.
    EXPECT_NE(e.after.find("v uzavřeném období: 3"), std::string::npos);
    // Journeys that came into the closed period by a download are recorded, so the history itself
    // remains whole. The user learns of them through the warning checked below.
    EXPECT_TRUE(VerifyHistory(*car, std::nullopt, "").Whole());
    // The user is told which journeys went into which closed period.
    EXPECT_EQ(log.Closed(), 3);
    const std::string warning = ClosedFilingWarning(log);
    // rfind with position 0 tests that the warning begins with this text, not merely that it
    // contains it.
    EXPECT_EQ(warning.rfind("Stahování uložilo 3 jízdy do uzavřeného období (do 31. 1. 2026):", 0), 0u) << warning;
    EXPECT_NE(warning.find("2026-01-29 08:00, Unit"), std::string::npos) << warning;
    EXPECT_NE(warning.find("2026-01-31 23:00, Unit"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("2026-02-01"), std::string::npos) << warning;
    EXPECT_NE(warning.find("už souboru neodpovídá"), std::string::npos) << warning;
}

// A download that files nothing into the closed period says nothing.
TEST(History, DownloadOutsideTheClosedPeriodHasNoWarning)
{
    ClockGuard clock;
    auto car = HistoryCar();
    CFilingLog log(*car);
    car->m_filing = &log;
    car->InsertSorted(std::make_unique<CJourney>(Start(2026, 2, 3)));
    car->m_filing = nullptr;
    log.Record(*car);
    EXPECT_EQ(log.Closed(), 0);
    EXPECT_EQ(ClosedFilingWarning(log), "");
}

// verify --head with the digest printed on a book of a closed period fails
// once a download has added journeys to that period since, and only then.
TEST(History, HeadDigestOfAClosedBookNoLongerMatchesAfterJourneysCameIntoIt)
{
    ClockGuard clock;
    // Repeats what a download does: log attached, journeys inserted, log detached, one entry
    // recorded. Calling it twice gives two entries, so the check must add up journeys over several
    // downloads.
    auto download = [](CCar& car, std::vector<std::int32_t> starts) {
        CFilingLog log(car);
        car.m_filing = &log;
        for (std::int32_t start : starts) {
            auto j = std::make_unique<CJourney>(start);
            j->m_destination = "Unit";
            car.InsertSorted(std::move(j));
        }
        car.m_filing = nullptr;
        log.Record(car);
    };
    struct Case {
        const char* what;
        std::function<void(CCar&)> after; // what happened after the book was printed
        int added;                        // journeys added to its closed period (0: whole)
    };
    const Case cases[] = {
        {"nothing", [](CCar&) {}, 0},
        {"a download after the period", [&](CCar& car) { download(car, {Start(2026, 2, 10)}); }, 0},
        {"one journey into it", [&](CCar& car) { download(car, {Start(2026, 1, 21), Start(2026, 2, 10)}); }, 1},
        {"two downloads, three journeys",
         [&](CCar& car) {
             download(car, {Start(2026, 1, 21), Start(2026, 1, 22)});
             download(car, {Start(2026, 1, 5)});
         },
         3},
        {"closed further later: only those of the printed period",
         [&](CCar& car) {
             // The period is extended to 28 February after the book was printed. The journey of 21
             // January lies in the printed period and counts; the one of 20 February is closed
             // only by the later closing, so the result is 1 and not 2.
             std::string message;
             EXPECT_TRUE(ClosePeriod(car, "2026-02-28", message)) << message;
             download(car, {Start(2026, 1, 21), Start(2026, 2, 20)});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto car = HistoryCar();
        // Taken before the case's change runs, as the digest on paper would be. At this moment the
        // head is the closing of January, which fixes the period the check compares against.
        const std::string printed = DigestHex(car->m_history.Head()).substr(0, 16);
        c.after(*car);
        const CVerifyResult r = VerifyHistory(*car, std::nullopt, printed);
        EXPECT_EQ(r.Whole(), c.added == 0);
        const std::string finding = "kniha vytištěná s otiskem " + printed + " už neodpovídá: do uzavřeného období ";
        bool found = false;
        for (const std::string& f : r.findings)
            found = found || f.rfind(finding, 0) == 0;
        EXPECT_EQ(found, c.added > 0);
        if (c.added == 1) {
            // Czech uses a different verb and noun form for one journey and for three, so both
            // wordings are pinned.
            EXPECT_EQ(r.findings.back(), finding + "přibyla 1 jízda");
        }
        if (c.added == 3) {
            EXPECT_EQ(r.findings.back(), finding + "přibyly 3 jízdy");
        }
        // Without the printed digest the history itself is whole.
        EXPECT_TRUE(VerifyHistory(*car, std::nullopt, "").Whole());
    }
}

// Before closing: how many journeys the closing takes in and how many of
// them are not finished (no kind or no purpose).
TEST(History, ClosingCountsTheUnfinishedJourneysOfThePeriod)
{
    ClockGuard clock;
    auto car = HistoryCar(); // closed to 31. 1. 2026; one journey in February
    // Gives the journey at a zero-based index its purpose and kind. Indexes follow the sorted
    // order, so 3 is Zlín and 4 is Kolín once the journeys below are added.
    auto details = [&](int index, JourneyKind kind, const char* purpose) {
        CJourneyDetails d;
        d.Set("", purpose, "");
        d.SetKind(kind);
        car->m_journeys.GetAt(index)->m_details.Set(d);
    };
    Add(*car, "Zlín", Start(2026, 2, 10));
    Add(*car, "Kolín", Start(2026, 2, 11));
    Add(*car, "Jihlava", Start(2026, 3, 2));
    details(3, JourneyKind::Business, "Jednání");
    // Kolín has a purpose but no kind, Zlín has both, and Ostrava and Jihlava have neither. Up to
    // 28 February that gives two without a kind (Ostrava, Kolín) and one without a purpose
    // (Ostrava), but two unfinished, as a journey lacking both is counted once.
    details(4, JourneyKind::Unclassified, "Servis");
    struct Case {
        const char* day;
        int journeys, unclassified, noPurpose, unfinished;
        const char* text;
    } cases[] = {
        {"2026-01-31", 0, 0, 0, 0, "K uzavření do 31. 1. 2026 je 0 jízd."},
        {"2026-02-10", 2, 1, 1, 1,
         "K uzavření do 10. 2. 2026 jsou 2 jízdy, z toho 1 nezařazená nebo bez účelu jízdy (bez druhu jízdy 1, bez "
         "účelu 1)."},
        {"2026-02-28", 3, 2, 1, 2,
         "K uzavření do 28. 2. 2026 jsou 3 jízdy, z toho 2 nezařazené nebo bez účelu jízdy (bez druhu jízdy 2, bez "
         "účelu 1)."},
        {"2026-03-31", 4, 3, 2, 3,
         "K uzavření do 31. 3. 2026 jsou 4 jízdy, z toho 3 nezařazené nebo bez účelu jízdy (bez druhu jízdy 3, bez "
         "účelu 2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        // Journeys that an earlier closing already took in are not counted again, which is why the
        // row for 31 January expects zero although January holds two.
        const SClosingCheck k = CheckClosing(*car, c.day);
        EXPECT_EQ(k.journeys, c.journeys);
        EXPECT_EQ(k.unclassified, c.unclassified);
        EXPECT_EQ(k.noPurpose, c.noPurpose);
        EXPECT_EQ(k.unfinished, c.unfinished);
        EXPECT_EQ(ClosingCheckText(k, c.day), c.text);
    }
    // Only finished journeys: said so.
    details(2, JourneyKind::Private, "Nákup");
    EXPECT_EQ(ClosingCheckText(CheckClosing(*car, "2026-02-05"), "2026-02-05"),
              "K uzavření do 5. 2. 2026 je 1 jízda, zařazená a s účelem jízdy.");
    // The status text uses only the number of journeys and leaves the unfinished ones out, though
    // Kolín still has no kind. Its check has to be made before the closing, since afterwards the
    // period's journeys would no longer be counted.
    EXPECT_EQ(ClosedStatusText(CheckClosing(*car, "2026-02-28"), "2026-02-28"),
              "Období do 28. 2. 2026 je uzavřené (uzavřeno 3 jízdy).");
}

TEST(History, LostHistoryStartsANewChainThatSaysSo)
{
    ClockGuard clock;
    auto car = HistoryCar();
    // Kept before the journeys are moved out. It plays the head remembered from the last save, the
    // one trace left once a file has lost its history.
    const CDigest head = car->m_history.Head();
    CCar stripped;
    stripped.m_journeys = std::move(car->m_journeys);
    stripped.Recount();
    EXPECT_FALSE(VerifyHistory(stripped, head, "").Whole());
    // With lostHead set, the next recorded change first writes a "restart" entry and then its own,
    // hence two entries after one Add. The restart links to the lost head and names it in its
    // reason, so the gap stays visible in the new chain.
    stripped.m_history.lostHead = head;
    Add(stripped, "Jihlava", Start(2026, 3, 1));
    ASSERT_EQ(stripped.m_history.entries.size(), 2u);
    EXPECT_EQ(stripped.m_history.entries[0].action, "restart");
    EXPECT_EQ(stripped.m_history.entries[0].prev, head);
    EXPECT_NE(stripped.m_history.entries[0].reason->find(DigestHex(head)), std::string::npos);
    // The first entry here links to a digest that is not in the file, and the chain still passes
    // because that entry is a restart. TamperingIsFound has the opposite case, where an ordinary
    // entry is left first and is reported.
    EXPECT_TRUE(VerifyHistory(stripped, std::nullopt, "").Whole());
}

// Each way of changing a file behind the history's back, and what the check
// says about it.
TEST(History, TamperingIsFound)
{
    ClockGuard clock;
    struct Case {
        const char* name;
        // A case may edit the bytes directly or change the car, but only the bytes are read again,
        // so a change to the car must end with DocumentBytes. As this is a plain function pointer,
        // the lambdas cannot capture anything.
        void (*tamper)(std::string& bytes, CCar& car);
        // A null pointer means that nothing was tampered with and the check must pass.
        const char* finding; // a piece of the first finding
        std::string wanted = "";
        bool remembered = false; // checked against the head remembered when it was last saved
    };
    const auto base = HistoryCar();
    const std::string original = DocumentBytes(*base);
    const std::string printedHead = DigestHex(base->m_history.Head()).substr(0, 16);
    // The digest of the second entry, as a book printed when the history had only two entries
    // would carry it. The untouched case must still find it inside the longer chain.
    const std::string olderPrint = DigestHex(EntryDigest(base->m_history.entries[1])).substr(0, 16);
    const std::vector<Case> cases = {
        {"journey changed in the bytes",
         [](std::string& bytes, CCar&) { bytes[bytes.find("Ostrava")] = 'X'; },
         "jízda č. 3 (2026-02-05 08:00, Xstrava"},
        {"journey of the closed period changed and saved without the history",
         [](std::string& bytes, CCar& car) {
             // The distance changes without a RecordChange, so the journey no longer agrees with
             // what the history holds for it. Being from 10 January, it is also reported as lying
             // in the closed period.
             car.m_journeys.GetAt(0)->m_distance = 999;
             bytes = DocumentBytes(car);
         },
         "(leží v uzavřeném období do 31. 1. 2026)"},
        {"entry removed",
         [](std::string& bytes, CCar& car) {
             // What was the third entry becomes number 2, but its link still names the removed
             // one.
             car.m_history.entries.erase(car.m_history.entries.begin() + 1);
             bytes = DocumentBytes(car);
         },
         "záznam č. 2 (2026-05-28T20:26:40Z, add) nenavazuje"},
        {"entries reordered",
         [](std::string& bytes, CCar& car) {
             std::swap(car.m_history.entries[1], car.m_history.entries[2]);
             bytes = DocumentBytes(car);
         },
         "záznam č. 2 (2026-05-28T20:26:40Z, add) nenavazuje"},
        {"first entries removed",
         [](std::string& bytes, CCar& car) {
             car.m_history.entries.erase(car.m_history.entries.begin());
             bytes = DocumentBytes(car);
         },
         "začátek historie byl odebrán"},
        {"block dropped by a program that does not know it",
         [](std::string& bytes, CCar& car) {
             car.m_history = CHistory();
             bytes = DocumentBytes(car);
         },
         "soubor nemá historii změn", ""},
        {"a new consistent chain, checked against the printed head",
         [](std::string& bytes, CCar& car) {
             car.m_history = CHistory();
             // The replacement chain is consistent in itself and matches the car as it stands.
             // Only a digest kept outside the file, printed here and remembered in a later case,
             // shows that it is not the old one.
             RecordChange(car, CHistoryChange{"settings", 0, "", "", std::nullopt});
             bytes = DocumentBytes(car);
         },
         "historie nevede přes otisk"},
        {"an entry back-dated and the chain forged after it",
         [](std::string& bytes, CCar& car) {
             auto& e = car.m_history.entries;
             e[2].time -= 30 * 86400;
             // Relinking from index 3 on repairs the chain after the changed entry, so no broken
             // link remains to be found. Only the time gives it away: entry 3 is now 30 days older
             // than entry 2, whereas equal times pass.
             for (std::size_t i = 3; i < e.size(); ++i)
                 e[i].prev = EntryDigest(e[i - 1]);
             bytes = DocumentBytes(car);
         },
         "má dřívější čas než záznam před ním"},
        {"a new consistent chain, checked against the remembered head",
         [](std::string& bytes, CCar& car) {
             car.m_history = CHistory();
             RecordChange(car, CHistoryChange{"settings", 0, "", "", std::nullopt});
             bytes = DocumentBytes(car);
         },
         "historie byla přepsána", "", true},
        {"car settings (Saturday) changed outside the history",
         [](std::string& bytes, CCar& car) {
             car.m_saturday = !car.m_saturday;
             bytes = DocumentBytes(car);
         },
         "nastavení auta nebo data k jízdám se liší"},
        {"car settings (Sunday) changed outside the history",
         [](std::string& bytes, CCar& car) {
             car.m_sunday = !car.m_sunday;
             bytes = DocumentBytes(car);
         },
         "nastavení auta nebo data k jízdám se liší"},
        {"car settings (plate) changed outside the history",
         [](std::string& bytes, CCar& car) {
             car.m_plate = "9Z99999";
             bytes = DocumentBytes(car);
         },
         "nastavení auta nebo data k jízdám se liší"},
        {"a section of a newer version added outside the history",
         [](std::string& bytes, CCar& car) {
             // This version cannot read the section, but it keeps it and counts it as part of the
             // recorded state, so adding one is found just like a changed setting.
             car.m_block.kept.push_back(CBlockSection{SectionTag("ZZZZ"), "newer"});
             bytes = DocumentBytes(car);
         },
         "nastavení auta nebo data k jízdám se liší"},
        {"nothing changed, the head of an older print is reached", [](std::string&, CCar&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = original;
        auto car = Reload(bytes);
        c.tamper(bytes, *car);
        auto reread = Reload(bytes);
        // The words "dropped" and "consistent" in a case's name decide that it is checked against
        // the printed head. Renaming a case can therefore change what it tests.
        const bool dropped = std::string(c.name).find("dropped") != std::string::npos;
        const bool rechained = std::string(c.name).find("consistent") != std::string::npos;
        // Three outcomes: cases with a replaced or missing history get the printed head, other
        // tampering gets no digest and must be found from the file alone, and the untouched case
        // gets the older print.
        const std::string wanted = dropped || rechained ? printedHead : c.finding ? "" : olderPrint;
        const CVerifyResult r =
            VerifyHistory(*reread, c.remembered ? std::optional<CDigest>(base->m_history.Head()) : std::nullopt, wanted);
        if (!c.finding) {
            EXPECT_TRUE(r.Whole()) << (r.findings.empty() ? "" : r.findings[0]);
            EXPECT_NE(r.summary.find("je záznam č. 2"), std::string::npos) << r.summary;
            continue;
        }
        ASSERT_FALSE(r.Whole());
        // Only the first finding is pinned, so the order in which VerifyHistory reports matters.
        // One change may cause further findings after it.
        EXPECT_NE(r.findings[0].find(c.finding), std::string::npos) << r.findings[0];
    }
}

// A section that this version keeps unread counts in the state: changing
// its bytes outside the history is found, as is every change that the
// history did not record.
TEST(History, KeptSectionChangedOutsideTheHistoryIsFound)
{
    ClockGuard clock;
    auto car = HistoryCar();
    car->m_block.kept.push_back(CBlockSection{SectionTag("ZZZZ"), "newer data"});
    // Recording after the section was added takes the section into the state the history vouches
    // for. In the other order the untouched file would already fail the check below.
    RecordChange(*car, CHistoryChange{"settings", 0, "", "", std::nullopt});
    const std::string bytes = DocumentBytes(*car);
    {
        const auto reread = Reload(bytes);
        ASSERT_EQ(reread->m_block.kept.size(), 1u);
        EXPECT_TRUE(VerifyHistory(*reread, car->m_history.Head(), "").Whole());
    }
    std::string changed = bytes;
    const std::size_t at = changed.find("newer data");
    ASSERT_NE(at, std::string::npos);
    auto reread = Reload(changed);
    // The new payload has the same length as the old, so the content alone must give the change
    // away. Changing it in an opened car and saving again yields a well-formed file whose entries
    // are untouched.
    reread->m_block.kept[0].payload = "newer dat!";
    changed = DocumentBytes(*reread);
    const auto tampered = Reload(changed);
    ASSERT_EQ(tampered->m_block.kept.size(), 1u);
    EXPECT_EQ(tampered->m_block.kept[0].payload, "newer dat!");
    // The remembered head still matches, because no entry changed. What fails is the comparison of
    // the car's present state with the one last recorded.
    const CVerifyResult r = VerifyHistory(*tampered, car->m_history.Head(), "");
    ASSERT_FALSE(r.Whole());
    EXPECT_NE(r.findings[0].find("nastavení auta nebo data k jízdám se liší"), std::string::npos) << r.findings[0];
}

// An entry's reason flag is 0 (none) or 1 (a reason follows); any other
// value makes the history unreadable, even where the bytes after it would
// read as a reason.
TEST(History, ReasonFlagIsZeroOrOne)
{
    ClockGuard clock;
    const auto car = HistoryCar();
    ASSERT_FALSE(car->m_history.entries.back().reason.has_value());
    const CSectionType* type = FindSectionType(kHistoryTag);
    ASSERT_NE(type, nullptr);
    CSectionWriter writer;
    type->write(*car, writer);
    const std::string payload(writer.Payload());
    // From the end: the fingerprints (a count of 1 byte and 3 x 4 bytes),
    // the last entry's two digests (64 bytes), then its reason flag.
    const std::size_t flag = payload.size() - 13 - 64 - 1;
    // Guards the offset computed above: if the layout of the payload's end changes, this is meant
    // to stop the test before it patches some other byte.
    ASSERT_EQ(payload[flag], '\0');
    struct Case {
        std::string flagBytes; // in place of the flag
        bool readable;
    };
    const Case cases[] = {
        {std::string(1, '\0'), true},
        {std::string("\x01\x00", 2), true}, // an empty reason
        {std::string("\x02\x00", 2), false},
        {std::string("\xFF\x00", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.flagBytes[0])));
        // Cuts out the one flag byte and puts the case's bytes in its place; the digests and
        // fingerprints after it move along unchanged.
        const std::string crafted = payload.substr(0, flag) + c.flagBytes + payload.substr(flag + 1);
        CCar read;
        CSectionReader in(crafted);
        if (c.readable) {
            EXPECT_NO_THROW(type->read(read, in));
            EXPECT_EQ(read.m_history.entries.size(), car->m_history.entries.size());
        } else {
            EXPECT_THROW(type->read(read, in), CSectionError);
        }
    }
}

// Closing on the day already closed changes nothing and records nothing.
TEST(History, ClosingTheDayAlreadyClosedAddsNoEntry)
{
    ClockGuard clock;
    auto car = HistoryCar();
    const std::size_t entries = car->m_history.entries.size();
    std::string message;
    EXPECT_FALSE(ClosePeriod(*car, "2026-01-31", message));
    EXPECT_NE(message.find("už uzavřené do 31. 1. 2026"), std::string::npos) << message;
    EXPECT_EQ(car->m_history.entries.size(), entries);
    // Extending the period to a later day needs no reopening and does add an entry, even when it
    // is only one day further.
    EXPECT_TRUE(ClosePeriod(*car, "2026-02-01", message)) << message;
    EXPECT_EQ(car->m_history.entries.size(), entries + 1);
}

// A save keeps the entries' bytes for the next one and writes only what was
// added since.  Whatever happened to the history in between, the file is
// byte for byte what a fresh serialization gives, and opens to the same entries.
TEST(History, KeptBytesSaveAsAFreshSerialization)
{
    ClockGuard clock;
    struct Case {
        const char* name;
        bool reload; // opened from the saved bytes before the change
        // Some changes go through RecordChange, others alter entries directly. The second kind
        // matters most: bytes kept for an entry must not be used once that entry is different,
        // shorter in number or in another place.
        std::function<void(CCar&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing changed", false, [](CCar&) {}},
        {"an entry appended", false,
         [](CCar& c) { RecordChange(c, CHistoryChange{"settings", 0, "a", "b", std::nullopt}); }},
        {"opened, then an entry appended", true,
         [](CCar& c) { RecordChange(c, CHistoryChange{"settings", 0, "a", "b", std::nullopt}); }},
        {"opened, then saved as it was", true, [](CCar&) {}},
        {"an entry by a new user", true,
         [](CCar& c) {
             RecordChange(c, CHistoryChange{"classify", 2, "", "druh: služební", std::nullopt});
             // The names are changed on the last entry, which no other entry links to yet, so the
             // chain stays intact while the save meets a user and host it has not written before.
             c.m_history.entries.back().user = "svobodová";
             c.m_history.entries.back().host = "notebook";
         }},
        {"an entry changed in place", false, [](CCar& c) { c.m_history.entries[1].after = "jinak"; }},
        {"opened, an entry changed in place", true, [](CCar& c) { c.m_history.entries[0].time += 60; }},
        {"a reason added in place", true, [](CCar& c) { c.m_history.entries[2].reason = "proč"; }},
        {"an entry removed", true, [](CCar& c) { c.m_history.entries.erase(c.m_history.entries.begin() + 1); }},
        {"the last entry removed", false, [](CCar& c) { c.m_history.entries.pop_back(); }},
        {"entries reordered", true, [](CCar& c) { std::swap(c.m_history.entries[0], c.m_history.entries[3]); }},
        {"a name changed in place", true, [](CCar& c) { c.m_history.entries[3].host = "jiný-stroj"; }},
        {"a new history", false,
         [](CCar& c) {
             c.m_history = CHistory();
             RecordChange(c, CHistoryChange{"close", 0, "", "2026-01-31", std::nullopt});
         }},
        {"a journey changed, then recorded", true,
         [](CCar& c) {
             c.m_journeys.GetAt(2)->m_distance = 99;
             RecordChange(c, CHistoryChange{"edit", 3, "", "km: 99", std::nullopt});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto car = HistoryCar();
        const std::string saved = DocumentBytes(*car); // the bytes are kept now
        if (c.reload)
            car = Reload(saved);
        c.change(*car);
        const std::string kept = DocumentBytes(*car);
        // A second save in a row starts from whatever the first one left behind, so it shows
        // whether the first kept the right bytes.
        const std::string again = DocumentBytes(*car);
        // Must come after both saves. Emptying the kept bytes forces everything to be written from
        // the entries, and that result is what the two earlier saves are measured against.
        car->m_history.bytes = CHistoryBytes(); // forgets them: a fresh serialization
        EXPECT_EQ(kept, DocumentBytes(*car));
        EXPECT_EQ(again, kept);
        auto back = Reload(kept);
        // Removed or reordered entries break the chain, yet they read back exactly as saved.
        // Opening a file does not judge the links; that is left to VerifyHistory.
        EXPECT_EQ(back->m_history.entries, car->m_history.entries);
        EXPECT_EQ(back->m_history.fingerprints, car->m_history.fingerprints);
        EXPECT_TRUE(back->m_block.damage.problems.empty());
    }
}

// The file keeps an entry's time in UTC; people see it in local time, with
// the Czech date, and pick entries by the local days they type.
TEST(HistoryTimes, LocalTimeCzechDatesAndLocalDays)
{
    // 2026-05-28T20:26:40Z is 22:26 in Prague (summer time); 2026-01-31T23:30Z
    // is already 1 February there (winter time).
    EXPECT_EQ(EntryLocalTime(1'780'000'000), "28. 5. 2026 22:26");
    EXPECT_EQ(EntryLocalIso(1'780'000'000), "2026-05-28 22:26");
    const std::int64_t lateJanuaryUtc = 1'769'902'200; // 2026-01-31T23:30:00Z
    EXPECT_EQ(IsoUtc(lateJanuaryUtc), "2026-01-31T23:30:00Z");
    EXPECT_EQ(EntryLocalTime(lateJanuaryUtc), "1. 2. 2026 00:30");
    EXPECT_EQ(EntryLocalDay(lateJanuaryUtc), (CDate{2026, 2, 1}));

    // Czech dates may have spaces or leading zeros but need both dots and a four-digit year, while
    // the ISO form needs two-digit months and days. Days that do not exist are refused, so 29
    // February passes for 2024 and fails for 2026, and so is text after the date.
    const struct {
        const char* text;
        std::optional<CDate> day;
    } typed[] = {
        {"1. 3. 2026", CDate{2026, 3, 1}}, {"1.3.2026", CDate{2026, 3, 1}},
        {"01.03.2026", CDate{2026, 3, 1}}, {" 31. 12. 2025 ", CDate{2025, 12, 31}},
        {"2026-03-01", CDate{2026, 3, 1}}, {"29. 2. 2024", CDate{2024, 2, 29}},
        {"29. 2. 2026", std::nullopt},     {"1. 13. 2026", std::nullopt},
        {"1. 3.", std::nullopt},           {"1. 3. 26", std::nullopt},
        {"1 3 2026", std::nullopt},        {"1. 3. 2026 x", std::nullopt},
        {"2026-3-1", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : typed) {
        CDate d;
        const bool ok = ParseTypedDay(c.text, d);
        EXPECT_EQ(ok, c.day.has_value()) << c.text;
        if (ok && c.day) {
            EXPECT_EQ(d, *c.day) << c.text;
        }
    }

    // Entries on either side of local midnight: the UTC day would put the
    // second one in January.
    CHistory h;
    // In Prague the three entries fall at 23:30 on 31 January, 00:30 on 1 February and 00:30 on 2
    // February, so each has a local day of its own.
    for (std::int64_t t : {lateJanuaryUtc - 3600, lateJanuaryUtc, lateJanuaryUtc + 86400}) {
        CHistoryEntry e;
        e.time = t;
        e.action = "edit";
        e.journey = 1;
        h.entries.push_back(e);
    }
    const std::optional<CDate> none;
    // The result lists indexes into the entries, newest first. Both days are included, and a
    // missing day leaves that side open. Journey 0 selects every journey, 2 matches nothing here,
    // and 1 matches all three entries.
    EXPECT_EQ(FilterHistoryByLocalDays(h, 0, CDate{2026, 2, 1}, CDate{2026, 2, 1}), (std::vector<std::size_t>{1}));
    EXPECT_EQ(FilterHistoryByLocalDays(h, 0, none, CDate{2026, 1, 31}), (std::vector<std::size_t>{0}));
    EXPECT_EQ(FilterHistoryByLocalDays(h, 0, CDate{2026, 2, 1}, none), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(FilterHistoryByLocalDays(h, 2, none, none), (std::vector<std::size_t>{}));
    EXPECT_EQ(FilterHistoryByLocalDays(h, 1, none, none), (std::vector<std::size_t>{2, 1, 0}));
}
