// The downloader against a line in memory: exact byte sequences, answers
// that arrive out of turn, and a unit that breaks the protocol's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "device/capture.h"
#include "device/extract.h"
#include "device/port_error.h"
#include "device/memory_transport.h"
#include "device/protocol.h"
#include "device/replay.h"
#include "model/car.h"
#include "model/text.h"
#include "scripted_ui.h"
#include "unit_sim.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

// A unit that answers every command with the given answers, on the line's
// virtual time: at once, or as scheduled.  The greeting answers may come
// late or be wrong the first times; the dump may come at a steady rate, be
// followed by a tail sent after a delay, or by a trickle of one byte at a
// time that never ends.
struct SScriptedUnit {
    std::shared_ptr<CMemoryLine> line = VirtualLine();
    Bytes greeting = {0xFE, 0x04};
    // The first greetings' answers, each after its delay; later ones get
    // `greeting` at once.
    std::vector<std::pair<std::chrono::milliseconds, Bytes>> firstGreetings;
    Bytes count;
    Bytes dump;
    Bytes tail;                            // sent tailDelay after the dump
    std::chrono::milliseconds tailDelay{0};
    std::chrono::microseconds trickle{0};  // one more byte every trickle
    std::size_t rate = 0;                  // the dump at this many bytes a second (0: at once)
    std::vector<std::size_t> dumpReads;    // how the reader's reads cut the dump
    bool command = false;
    int greetings = 0;
    bool tailSent = false;
    bool finishAfterTail = false;

    static std::shared_ptr<CMemoryLine> VirtualLine()
    {
        auto line = std::make_shared<CMemoryLine>();
        line->UseVirtualTime();
        return line;
    }

    explicit SScriptedUnit(const std::vector<UnitRecord>& records)
    {
        const auto n = static_cast<int>(records.size());
        count = {0xFE, 0x01, static_cast<unsigned char>(n / 250), static_cast<unsigned char>(n % 250), 0xFD};
        dump = {0xFE};
        for (const UnitRecord& r : records) {
            dump.push_back(0x02);
            dump.insert(dump.end(), r.begin(), r.end());
        }
        dump.push_back(0xFD);
        line->onWrite = [this](unsigned char b) {
            if (!command) {
                command = b == proto::kCommand;
                return;
            }
            command = false;
            if (b == proto::kGreeting) {
                const std::size_t i = static_cast<std::size_t>(greetings++);
                if (i < firstGreetings.size())
                    line->SendAt(firstGreetings[i].first, firstGreetings[i].second);
                else
                    line->Send(greeting);
            } else if (b == proto::kCount) {
                line->Send(count);
            } else if (b == proto::kDump) {
                if (!dumpReads.empty())
                    line->SetReadSizes(dumpReads);
                SendDump();
                if (!tail.empty())
                    line->At(tailDelay, [this] {
                        tailSent = true;
                        line->Send(tail);
                    });
                if (trickle.count() > 0)
                    line->At(trickle, m_drip);
            } else if (b == proto::kFinish) {
                finishAfterTail = tailSent;
            }
        };
        m_drip = [this] {
            line->Send({0x02});
            line->At(trickle, m_drip);
        };
    }

private:
    void SendDump()
    {
        if (rate == 0) {
            line->Send(dump);
            return;
        }
        // Pieces of 16 bytes, each when the line at that rate has carried it.
        const std::size_t piece = 16;
        for (std::size_t at = 0; at < dump.size(); at += piece) {
            const std::size_t end = std::min(dump.size(), at + piece);
            const auto when = std::chrono::microseconds(static_cast<std::int64_t>(end * 1000000 / rate));
            line->SendAt(when, Bytes(dump.begin() + static_cast<std::ptrdiff_t>(at),
                                     dump.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    }

    std::function<void()> m_drip;
};

// A downloader on the line's virtual time with the waits of the program.
std::unique_ptr<CExtract> MakeExtract(const std::shared_ptr<CMemoryLine>& line)
{
    auto e = std::make_unique<CExtract>([line] { return std::make_unique<CMemoryTransport>(line); });
    e->SetClock(line->Clock());
    return e;
}

// How long the last download took on the line's clock.
struct SStopwatch {
    IClock& clock;
    IClock::time_point start = clock.Now();
    IClock::duration Elapsed() const { return clock.Now() - start; }
};

TEST(MemoryLine, CommandsOnTheWire)
{
    SScriptedUnit unit(MakeRecords(GenerateJourneys(2, 1)));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(unit.line->Written(), (Bytes{0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0x02, 0xFF, 0x03}));
    EXPECT_EQ(car.m_journeys.GetCount(), 2);
}

TEST(MemoryLine, LateEndByteBetweenDownloadsIsForgotten)
{
    SScriptedUnit unit(MakeRecords(GenerateJourneys(2, 1)));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    // An answer nobody asked for: it waits in the queue with the flag up.
    unit.line->Send({0x33, 0xFE, 0x01, 0x09, 0x09, 0xFD});
    ASSERT_TRUE(unit.line->WaitDelivered());
    ASSERT_EQ(extract->m_queue.GetCount(), 6u);
    EXPECT_TRUE(extract->m_replyComplete.load());
    // The next download's commands empty the queue and lower the flag first.
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 2", "Polozek 2"}));
    // The same two journeys again: already in the logbook.
    EXPECT_EQ(car.m_journeys.GetCount(), 2);
    EXPECT_EQ(extract->GetLastReport().filed, 0);
    EXPECT_EQ(extract->GetLastReport().already, 2);
    // The capture holds this download's answers, not the stray one before it.
    Bytes answers = unit.greeting;
    answers.insert(answers.end(), unit.count.begin(), unit.count.end());
    answers.insert(answers.end(), unit.dump.begin(), unit.dump.end());
    const CCapture capture = extract->TakeCapture();
    EXPECT_EQ(capture.Received(), answers);
    // With the commands between the answers, at the times they went.
    std::vector<std::pair<bool, Bytes>> events;
    for (const CCapture::SEvent& e : capture.Events())
        events.emplace_back(e.sent, Bytes(capture.Bytes(e), capture.Bytes(e) + e.length));
    const std::vector<std::pair<bool, Bytes>> expected = {
        {true, {0xFF, 0xFF}}, {false, unit.greeting}, {true, {0xFF, 0x01}}, {false, unit.count},
        {true, {0xFF, 0x02}}, {false, unit.dump},     {true, {0xFF, 0x03}},
    };
    EXPECT_EQ(events, expected);
}

TEST(MemoryLine, UnitsThatBreakTheRulesEndInBoundedTime)
{
    struct Case {
        const char* name;
        std::function<void(SScriptedUnit&)> setUp;
        EDownloadOutcome outcome;
        int filed;
        std::vector<std::string> messages;
    };
    const std::string tooLong = Utf8ToCp1250(msg::kTooLong);
    const Case cases[] = {
        {"flood in the count phase", // a wrong count answer; the dump floods too
         [](SScriptedUnit& u) {
             u.count = Bytes(1 << 20, 0x55);
             u.dump = u.count;
         },
         EDownloadOutcome::Overrun, 0, {"Polozek 0", tooLong}},
        {"flood in the dump", // more journeys than a unit can hold, whatever it announced
         [](SScriptedUnit& u) {
             u.count = {0xFE, 0x01, 0x00, 0x02, 0xFD};
             u.dump.pop_back();
             const Bytes record(u.dump.begin() + 1, u.dump.begin() + 1 + kRecordSize + 1);
             for (int i = 10; i < kMaxItemCount + 5; ++i)
                 u.dump.insert(u.dump.end(), record.begin(), record.end());
         },
         EDownloadOutcome::Overrun, kMaxItemCount, {"Polozek 2", Utf8ToCp1250(msg::TooManyJourneys(kMaxItemCount))}},
        {"trickle after the records", // a byte every 50 ms never lets the idle limit run out
         [](SScriptedUnit& u) {
             u.dump.pop_back();
             u.trickle = 50ms;
         },
         EDownloadOutcome::Overrun, 10, {"Polozek 10", Utf8ToCp1250(msg::DumpTooSlow(10))}},
        {"pause byte 253 in the first record, two good records after it",
         [](SScriptedUnit& u) {
             u.count = {0xFE, 0x01, 0x00, 0x03, 0xFD};
             u.dump.resize(1 + 3 * (kRecordSize + 1));
             u.dump.push_back(0xFD);
             u.dump[2 + rec::kPauseLength] = 0xFD;
         },
         EDownloadOutcome::Done, 3, {"Polozek 3"}},
        {"dump that ends inside a record", [](SScriptedUnit& u) { u.dump.erase(u.dump.end() - 40, u.dump.end()); },
         EDownloadOutcome::Silent, 9, {"Polozek 10", Utf8ToCp1250("Stopovník neodpovídá.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SScriptedUnit unit(MakeRecords(GenerateJourneys(10, 5)));
        c.setUp(unit);
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        extract->SetAnswerMargin(100ms);
        const SStopwatch watch{unit.line->Clock()};
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        // On the line's time: the idle limit, the margin and a little more.
        EXPECT_LT(watch.Elapsed(), 20s);
        EXPECT_EQ(extract->GetLastReport().outcome, c.outcome);
        EXPECT_EQ(car.m_journeys.GetCount(), c.filed);
        EXPECT_EQ(ui.messages, c.messages);
        // The unit is told to finish, and the queue never held more than an
        // answer may have.
        const Bytes written = unit.line->Written();
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(Bytes(written.end() - 2, written.end()), (Bytes{0xFF, 0x03}));
        EXPECT_LE(extract->m_queue.GetCount(), CExtract::kIdleQueueLimit);
        EXPECT_TRUE(extract->HasLink());
    }
}

// Two records written out by hand; the first has a pause of 253 x 2
// minutes, the byte that also ends an answer.
std::vector<UnitRecord> TwoHandWrittenRecords()
{
    UnitRecord a{}, b{};
    const unsigned char aText[][8] = {{0x04, 0x90, 's', 'l', 'a', 'v'}, {'O', 'b', 0xEA, 'd'}, {'N', 'o', 'v', 0x90, 'k'}};
    std::copy_n(aText[0], 6, a.begin() + rec::kDestination);
    std::copy_n(aText[1], 4, a.begin() + rec::kPause);
    std::copy_n(aText[2], 5, a.begin() + rec::kDriver);
    a[rec::kType] = 'J';
    const unsigned char aNumbers[] = {2, 17, 1, 0, 124, 3, 6, 9, 30, 0xFD};
    std::copy_n(aNumbers, 10, a.begin() + rec::kDistance);
    const unsigned char bDriver[] = {'D', 'v', 'o', 0xEC, 0x90, 'k'};
    std::copy_n("Praha", 5, b.begin() + rec::kDestination);
    std::copy_n(bDriver, 6, b.begin() + rec::kDriver);
    b[rec::kType] = 'B';
    const unsigned char bNumbers[] = {0, 10, 0, 30, 124, 3, 6, 11, 0, 0};
    std::copy_n(bNumbers, 10, b.begin() + rec::kDistance);
    return {a, b};
}

TEST(MemoryLine, FramingDoesNotDependOnHowTheLineCutsTheDump)
{
    // A 0xFD inside the first record: wherever the reads split the dump, the
    // same two journeys are filed and the answer ends at its own 0xFD.
    SScriptedUnit unit(TwoHandWrittenRecords());
    CJourney first(12717210); // 2024-03-06 09:30
    first.m_type = 'J';
    first.m_destination = Utf8ToCp1250("Čáslav");
    first.m_pause = Utf8ToCp1250("Oběd_8:26");
    first.m_driver = Utf8ToCp1250("Novák");
    first.m_distance = 517;
    first.m_duration = 250;
    CJourney second(12717300); // 2024-03-06 11:00
    second.m_type = 'B';
    second.m_destination = "Praha";
    second.m_pause = "_0:0";
    second.m_driver = Utf8ToCp1250("Dvořák");
    second.m_distance = 10;
    second.m_duration = 30;
    const std::vector<CJourney> expected = {first, second};
    auto extract = MakeExtract(unit.line);
    for (std::size_t k = 1; k < unit.dump.size(); ++k) {
        SCOPED_TRACE(k);
        unit.dumpReads = {k, 1};
        CCar car;
        CScriptedUi ui;
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
        ASSERT_EQ(car.m_journeys.GetCount(), 2);
        EXPECT_EQ(*car.m_journeys.GetAt(0), expected[0]);
        EXPECT_EQ(*car.m_journeys.GetAt(1), expected[1]);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 2"});
    }
}

TEST(MemoryLine, WrongMarkerWaitsForTheEndOfTheAnswerBeforeFinish)
{
    std::vector<UnitRecord> records = MakeRecords(GenerateJourneys(4, 3));
    SScriptedUnit unit(records);
    // Record 2 has a wrong marker; the rest of the answer comes later.
    const std::size_t cut = 1 + 2 * (kRecordSize + 1);
    unit.dump[cut] = 0x07;
    unit.tail.assign(unit.dump.begin() + static_cast<std::ptrdiff_t>(cut + 10), unit.dump.end());
    unit.dump.resize(cut + 10);
    unit.tailDelay = 150ms;
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
    EXPECT_TRUE(extract->GetLastReport().brokenOff);
    EXPECT_EQ(car.m_journeys.GetCount(), 2);
    EXPECT_TRUE(unit.finishAfterTail);
    // The journeys that came stay, and the user learns that the dump ended
    // early: 2 came of 4 announced.
    EXPECT_EQ(extract->GetLastReport().received, 2);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 4", Utf8ToCp1250(msg::DumpBrokenOff(2, 4))}));
    EXPECT_EQ(msg::DumpBrokenOff(2, 4), "Výpis cest skončil předčasně: stopovník poslal chybnou značku záznamu. "
                                        "Přišly 2 cesty z 4 ohlášených, přijaté cesty zůstávají.");
}

TEST(MemoryLine, GreetingIsLookedAtAsSoonAsItHasCome)
{
    SScriptedUnit unit(MakeRecords(GenerateJourneys(1, 1)));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    extract->SetGreetingPause(5s);
    const SStopwatch first{unit.line->Clock()};
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    // Every answer came at once: no time passed on the line.
    EXPECT_EQ(first.Elapsed(), IClock::duration::zero());
    EXPECT_EQ(car.m_journeys.GetCount(), 1);
    // A unit that answers nothing is given up on after the pause.
    unit.greeting.clear();
    extract->SetGreetingPause(200ms);
    const SStopwatch second{unit.line->Clock()};
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(second.Elapsed(), 200ms);
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::GaveUp);
}

TEST(MemoryLine, RefusedPortAndLostLine)
{
    {
        auto line = std::make_shared<CMemoryLine>();
        line->openError = EACCES;
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(line);
        EXPECT_FALSE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().portError, EACCES);
        // The heading, then who may open the device and how to become one.
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& m = ui.messages[0];
        EXPECT_EQ(m.rfind(Utf8ToCp1250("Chyba serioveho portu\n\nK zařízení " + extract->GetLastReport().portDevice +
                                       " nemáte přístup"),
                          0),
                  0u)
            << m;
#ifndef _WIN32
        // Windows has no group that owns a port.
        const std::string group = DeviceGroup(extract->GetLastReport().portDevice);
        EXPECT_NE(m.find("skupiny " + group + "."), std::string::npos) << m;
        EXPECT_NE(m.find("sudo usermod -aG " + group + " "), std::string::npos) << m;
        EXPECT_NE(m.find(Utf8ToCp1250("odhlaste a znovu přihlaste.")), std::string::npos) << m;
#endif
    }
    {
        // The line goes while the unit is asked for its count.
        SScriptedUnit unit(MakeRecords(GenerateJourneys(2, 1)));
        unit.count.clear();
        auto inner = unit.line->onWrite;
        unit.line->onWrite = [&, inner](unsigned char b) {
            bool countCommand = unit.command && b == proto::kCount;
            inner(b);
            if (countCommand)
                unit.line->HangUp();
        };
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        extract->SetIdleLimit(10s);
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::LinkLost);
        EXPECT_EQ(ui.messages, std::vector<std::string>{Utf8ToCp1250("Spojení se stopovníkem bylo přerušeno.")});
        EXPECT_FALSE(extract->HasLink());
    }
}

// Bytes of line noise: never a start or an end byte.
Bytes Noise(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(i * 37 + 11);
        out[i] = b == proto::kStart || b == proto::kEnd ? 0x02 : b;
    }
    return out;
}

TEST(MemoryLine, NoiseBeforeEachAnswerIsBoundedOnItsOwn)
{
    // The answers' own bounds count from their 0xFE, however much noise came
    // before it and however the reads cut it.
    for (const std::size_t noise : {0u, 1u, 100u, 250u, 300u, 1000u}) {
        for (const std::size_t read : {0u, 7u, 64u}) {
            SCOPED_TRACE(std::to_string(noise) + " bytes of noise, reads of " + std::to_string(read));
            SScriptedUnit unit(MakeRecords(GenerateJourneys(10, 4)));
            const Bytes pre = Noise(noise);
            for (Bytes* answer : {&unit.greeting, &unit.count, &unit.dump})
                answer->insert(answer->begin(), pre.begin(), pre.end());
            if (read > 0)
                unit.dumpReads.assign(unit.dump.size() / read + 1, read);
            CCar car;
            CScriptedUi ui;
            auto extract = MakeExtract(unit.line);
            // The greeting is looked at as soon as it has come: a pause
            // that a slow (sanitized) run cannot miss costs nothing here.
            extract->SetGreetingPause(2s);
            ASSERT_TRUE(extract->Download("COM1", &car, ui));
            EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
            EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 10"});
            EXPECT_EQ(car.m_journeys.GetCount(), 10);
            EXPECT_FALSE(extract->GetLastReport().brokenOff);
        }
    }
}

TEST(MemoryLine, CountAnswerPastItsBoundLeavesNoTailForTheDump)
{
    // A count answer longer than a count answer may be is a wrong one.  Its
    // rest comes while the downloader has already read past the bound; the
    // unit answers the dump command only when it has sent it (as a unit
    // busy sending does).  The rest, up to its 0xFD, is taken off the line
    // before the dump is asked for, so the dump's answer is read from its own
    // 0xFE: it has the room of a count of 0, one record.
    const Bytes junk = Noise(300);
    for (const std::size_t head : {std::size_t{40}, std::size_t{250}, std::size_t{290}}) {
        SCOPED_TRACE(head);
        SScriptedUnit unit(MakeRecords(GenerateJourneys(1, 6)));
        Bytes answer = {0xFE, 0x01, 0x00, 0x01};
        answer.insert(answer.end(), junk.begin(), junk.end());
        answer.push_back(0xFD);
        unit.count.assign(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(head));
        const Bytes rest(answer.begin() + static_cast<std::ptrdiff_t>(head), answer.end());
        bool restSent = false;
        bool dumpBeforeRest = false;
        auto inner = unit.line->onWrite;
        unit.line->onWrite = [&, inner](unsigned char b) {
            const bool count = unit.command && b == proto::kCount;
            const bool dump = unit.command && b == proto::kDump;
            dumpBeforeRest |= dump && !restSent;
            inner(b);
            if (count)
                unit.line->At(100ms, [&] {
                    restSent = true;
                    unit.line->Send(rest);
                });
        };
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_FALSE(dumpBeforeRest);
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 0"});
        EXPECT_EQ(car.m_journeys.GetCount(), 1);
        EXPECT_FALSE(extract->GetLastReport().brokenOff);
    }
}

TEST(MemoryLine, NoiseBeyondItsBoundEndsTheAnswer)
{
    // Noise runs against a bound of its own: the greeting is refused, a count
    // answer is taken as a wrong one and the dump ends as too long.
    const std::string tooLong = Utf8ToCp1250(msg::kTooLong);
    {
        SScriptedUnit unit(MakeRecords(GenerateJourneys(3, 4)));
        const Bytes pre = Noise(proto::kMaxNoise + 1);
        unit.greeting.insert(unit.greeting.begin(), pre.begin(), pre.end());
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::GaveUp);
        EXPECT_EQ(ui.retryAsked, 1);
    }
    {
        SScriptedUnit unit(MakeRecords(GenerateJourneys(3, 4)));
        const Bytes pre = Noise(proto::kMaxNoise + 1);
        unit.dump.insert(unit.dump.begin(), pre.begin(), pre.end());
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Overrun);
        EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 3", tooLong}));
        EXPECT_EQ(car.m_journeys.GetCount(), 0);
    }
}

TEST(MemoryLine, CancelDuringTheGreeting)
{
    SScriptedUnit unit(MakeRecords(GenerateJourneys(2, 1)));
    CCar car;
    CScriptedUi ui;
    ui.cancelInGreeting = true;
    auto extract = MakeExtract(unit.line);
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Cancelled);
    EXPECT_EQ(ui.status, Utf8ToCp1250("Nahrávání bylo zrušeno, ponecháno cest: 0"));
    EXPECT_EQ(ui.retryAsked, 0);
    EXPECT_TRUE(extract->HasLink());
    EXPECT_EQ(car.m_journeys.GetCount(), 0);
}

// A unit that sends its dump steadily at any rate down to a quarter of the
// line's speed is read to its end, however long that takes and whatever it
// announced; one that trickles slower ends bounded, with the journeys that
// came and a message that says why.
TEST(MemoryLine, AUnitThatKeepsAQuarterOfTheLineIsReadToTheEnd)
{
    struct Case {
        const char* what;
        int journeys;
        std::size_t rate; // bytes a second
        EDownloadOutcome outcome;
    };
    const Case cases[] = {
        {"800 bytes a second (83 % of the line), 1,200 journeys", 1200, 800, EDownloadOutcome::Done},
        {"line speed, 1,200 journeys", 1200, 960, EDownloadOutcome::Done},
        {"a quarter of the line, 300 journeys", 300, 240, EDownloadOutcome::Done},
        {"200 bytes a second: slower than a quarter", 300, 200, EDownloadOutcome::Overrun},
        {"a trickle of 20 bytes a second", 300, 20, EDownloadOutcome::Overrun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SScriptedUnit unit(MakeRecords(GenerateJourneys(c.journeys, 12)));
        unit.rate = c.rate;
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        const SStopwatch watch{unit.line->Clock()};
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        const SDownloadReport& r = extract->GetLastReport();
        EXPECT_EQ(r.outcome, c.outcome);
        const std::string items = "Polozek " + std::to_string(c.journeys);
        if (c.outcome == EDownloadOutcome::Done) {
            EXPECT_EQ(car.m_journeys.GetCount(), c.journeys);
            EXPECT_EQ(ui.messages, std::vector<std::string>{items});
            // It took the dump's time at its rate.
            const double lineTime = static_cast<double>(unit.dump.size()) / static_cast<double>(c.rate);
            EXPECT_NEAR(std::chrono::duration<double>(watch.Elapsed()).count(), lineTime, 0.1);
        } else {
            // Bounded: what came stays, and the message says why.
            EXPECT_GT(car.m_journeys.GetCount(), 0);
            EXPECT_LT(car.m_journeys.GetCount(), c.journeys);
            EXPECT_EQ(r.received, car.m_journeys.GetCount());
            EXPECT_EQ(ui.messages,
                      (std::vector<std::string>{items, Utf8ToCp1250(msg::DumpTooSlow(car.m_journeys.GetCount()))}));
            const Bytes written = unit.line->Written();
            EXPECT_EQ(Bytes(written.end() - 2, written.end()), (Bytes{0xFF, 0x03}));
        }
    }
    EXPECT_EQ(msg::DumpTooSlow(1), "Stopovník posílá cesty příliš pomalu (méně než 240 bajtů za sekundu, čtvrtina "
                                   "rychlosti linky). Nahrávání bylo ukončeno. Přišla 1 cesta, přijaté cesty zůstávají.");
}

// The message of a unit cut off for its pace counts every good journey that
// came, whether the logbook held it already and whether such journeys are
// filed again.
TEST(MemoryLine, ACutOffUnitsMessageCountsTheJourneysThatCame)
{
    const std::vector<CJourney> journeys = GenerateJourneys(300, 12);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept again" : "only new");
        SScriptedUnit unit(MakeRecords(journeys));
        unit.rate = 120; // half the slowest pace: some 20 journeys come
        CCar car;
        for (int i = 0; i < 2; ++i) {
            auto held = std::make_unique<CJourney>(journeys[static_cast<std::size_t>(i)]);
            held->m_pause.clear();
            car.InsertSorted(std::move(held));
        }
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        extract->SetKeepDuplicates(keep);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        const SDownloadReport& r = extract->GetLastReport();
        ASSERT_EQ(r.outcome, EDownloadOutcome::Overrun);
        EXPECT_GT(r.received, 2);
        EXPECT_EQ(r.already, 2);
        EXPECT_EQ(r.filed, keep ? r.received : r.received - 2);
        EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 300", Utf8ToCp1250(msg::DumpTooSlow(r.received))}));
    }
}

// The count answer plays no part in the dump: whatever it said, or however
// it broke the rules, every journey of the dump is filed.
TEST(MemoryLine, AWrongCountAnswerNeverCutsTheDump)
{
    struct Case {
        const char* what;
        Bytes count;
        const char* items;
    };
    const Case cases[] = {
        {"one announced", {0xFE, 0x01, 0x00, 0x01, 0xFD}, "Polozek 1"},
        {"none announced", {0xFE, 0x01, 0x00, 0x00, 0xFD}, "Polozek 0"},
        {"without its 0xFE", {0x33, 0x01, 0x00, 0x05, 0xFD}, "Polozek 0"},
        {"a wrong code", {0xFE, 0x07, 0x00, 0x05, 0xFD}, "Polozek 0"},
        {"cut short", {0xFE, 0x01, 0x00, 0xFD}, "Polozek 0"},
        {"more announced than held", {0xFE, 0x01, 0x03, 0x07, 0xFD}, "Polozek 757"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SScriptedUnit unit(MakeRecords(GenerateJourneys(5, 21)));
        unit.count = c.count;
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
        EXPECT_FALSE(extract->GetLastReport().brokenOff);
        EXPECT_EQ(car.m_journeys.GetCount(), 5);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.items});
    }
}

// What a capture keeps, played back on virtual time: the same journeys,
// messages and outcome as the download it captured, its retries and late
// answers too.  An earlier capture (the unit's bytes alone) plays back as
// it always did.
TEST(MemoryLine, ACaptureReplaysWithItsTurnsAndTimes)
{
    struct Case {
        const char* what;
        std::function<void(SScriptedUnit&)> setUp;
        std::deque<bool> retries;
        EDownloadOutcome outcome;
        int filed;
    };
    const Case cases[] = {
        {"good", [](SScriptedUnit&) {}, {}, EDownloadOutcome::Done, 25},
        {"first greeting answered 1.5 s late, one retry",
         [](SScriptedUnit& u) { u.firstGreetings = {{1500ms, {0xFE, 0x04}}, {700ms, {0xFE, 0x04}}}; }, {true},
         EDownloadOutcome::Done, 25},
        {"first greeting answered 1.5 s late, no retry",
         [](SScriptedUnit& u) { u.firstGreetings = {{1500ms, {0xFE, 0x04}}}; }, {}, EDownloadOutcome::GaveUp, 0},
        {"first greeting answered FE 05, one retry", [](SScriptedUnit& u) { u.firstGreetings = {{0ms, {0xFE, 0x05}}}; },
         {true}, EDownloadOutcome::Done, 25},
        {"greeting answered just within the pause",
         [](SScriptedUnit& u) { u.firstGreetings = {{999ms, {0xFE, 0x04}}}; }, {}, EDownloadOutcome::Done, 25},
        {"silent in the dump", [](SScriptedUnit& u) { u.dump.resize(1 + 7 * (kRecordSize + 1) + 30); }, {},
         EDownloadOutcome::Silent, 7},
        {"slower than a quarter of the line", [](SScriptedUnit& u) { u.rate = 100; }, {}, EDownloadOutcome::Overrun,
         -1},
        {"wrong marker", [](SScriptedUnit& u) { u.dump[1 + 9 * (kRecordSize + 1)] = 0x07; }, {},
         EDownloadOutcome::Done, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SScriptedUnit unit(MakeRecords(GenerateJourneys(25, 8)));
        c.setUp(unit);
        CCar car;
        CScriptedUi ui;
        ui.retryAnswers = c.retries;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        ASSERT_EQ(extract->GetLastReport().outcome, c.outcome);
        if (c.filed >= 0) {
            EXPECT_EQ(car.m_journeys.GetCount(), c.filed);
        }
        // Through the file's bytes, as a capture on the disk.
        CCapture capture;
        std::string error;
        ASSERT_TRUE(CCapture::Parse(extract->TakeCapture().Serialize(), capture, &error)) << error;
        ASSERT_TRUE(capture.Timed());

        CCaptureReplay replay(capture);
        auto line = replay.Line();
        CExtract again([line] { return std::make_unique<CMemoryTransport>(line); });
        replay.Attach(again);
        CCar replayed;
        CScriptedUi replayUi;
        replayUi.retryAnswers = c.retries;
        ASSERT_TRUE(again.Download("COM1", &replayed, replayUi));
        EXPECT_EQ(again.GetLastReport().outcome, c.outcome);
        EXPECT_EQ(replayUi.messages, ui.messages);
        EXPECT_EQ(replayUi.retryAsked, ui.retryAsked);
        EXPECT_EQ(replayed.m_journeys.GetCount(), car.m_journeys.GetCount());
        for (int i = 0; i < car.m_journeys.GetCount() && i < replayed.m_journeys.GetCount(); ++i)
            EXPECT_EQ(*replayed.m_journeys.GetAt(i), *car.m_journeys.GetAt(i)) << i;
        // The replay's own capture holds the same bytes from the unit.
        EXPECT_EQ(again.TakeCapture().Received(), capture.Received());
    }
    {
        // An earlier capture: the unit's bytes alone.
        SScriptedUnit unit(MakeRecords(GenerateJourneys(12, 3)));
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        CCapture old;
        ASSERT_TRUE(CCapture::Parse(extract->TakeCapture().Received(), old));
        EXPECT_FALSE(old.Timed());
        CCaptureReplay replay(old);
        auto line = replay.Line();
        CExtract again([line] { return std::make_unique<CMemoryTransport>(line); });
        replay.Attach(again);
        CCar replayed;
        CScriptedUi replayUi;
        ASSERT_TRUE(again.Download("COM1", &replayed, replayUi));
        EXPECT_EQ(again.GetLastReport().outcome, EDownloadOutcome::Done);
        EXPECT_EQ(replayUi.messages, ui.messages);
        EXPECT_EQ(replayed.m_journeys.GetCount(), 12);
    }
}

// A capture file that begins as one but is damaged is refused with a reason;
// one of an earlier version is taken as the unit's bytes; the largest either
// may be is what one download can bring.
TEST(MemoryLine, CaptureFilesAreReadWithTheirBounds)
{
    CCapture c;
    c.AddSent(0, Bytes{0xFF, 0xFF}.data(), 2);
    c.AddReceived(1500, Bytes{0xFE, 0x04}.data(), 2);
    c.AddReceived(2000, Bytes{0x55}.data(), 1);       // close after it: one piece
    c.AddReceived(500000, Bytes{0x66}.data(), 1);     // later: a piece of its own
    const Bytes file = c.Serialize();
    CCapture back;
    ASSERT_TRUE(CCapture::Parse(file, back));
    ASSERT_EQ(back.Events().size(), 3u);
    EXPECT_EQ(back.Events()[1].micros, 1500);
    EXPECT_EQ(back.Events()[1].length, 3u);
    EXPECT_EQ(back.Events()[2].micros, 500000);
    EXPECT_EQ(back.Received(), (Bytes{0xFE, 0x04, 0x55, 0x66}));
    EXPECT_EQ(back.Greetings(), 1);
    EXPECT_EQ(back.Serialize(), file);
    // Damaged: cut inside an event, an unknown kind, times running back.
    std::string error;
    EXPECT_FALSE(CCapture::Parse(Bytes(file.begin(), file.end() - 1), back, &error));
    EXPECT_EQ(error, "záznam je zkrácený");
    Bytes kind = file;
    kind[CCapture::kFileHead] = 'X';
    EXPECT_FALSE(CCapture::Parse(kind, back, &error));
    Bytes backwards = file;
    backwards[CCapture::kFileHead + CCapture::kEventHead + 2 + 1] = 0xFF; // the second event's time
    backwards[CCapture::kFileHead + CCapture::kEventHead + 2 + 2] = 0xFF;
    EXPECT_TRUE(CCapture::Parse(backwards, back)); // later, still in order
    Bytes earlier = file;
    earlier[CCapture::kFileHead + 1] = 0x10; // the first event after the second
    earlier[CCapture::kFileHead + 2] = 0x27;
    EXPECT_FALSE(CCapture::Parse(earlier, back, &error));
    // Earlier versions: anything without the signature, up to a download's bytes.
    ASSERT_TRUE(CCapture::Parse(Bytes{0xFE, 0x04, 0xFE}, back));
    EXPECT_FALSE(back.Timed());
    EXPECT_EQ(back.Received(), (Bytes{0xFE, 0x04, 0xFE}));
    EXPECT_TRUE(CCapture::Parse(Bytes(proto::kMaxCapture, 0x55), back));
    EXPECT_FALSE(CCapture::Parse(Bytes(proto::kMaxCapture + 1, 0x55), back, &error));
}

} // namespace
