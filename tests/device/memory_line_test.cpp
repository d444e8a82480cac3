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

#include "device/extract.h"
#include "device/port_error.h"
#include "device/memory_transport.h"
#include "device/protocol.h"
#include "model/car.h"
#include "model/text.h"
#include "scripted_ui.h"
#include "unit_sim.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

// A unit that answers every command at once with the given answers.  The
// dump may be followed by a tail sent after a delay, or by a trickle of one
// byte at a time that never ends.
struct SScriptedUnit {
    std::shared_ptr<CMemoryLine> line = std::make_shared<CMemoryLine>();
    Bytes greeting = {0xFE, 0x04};
    Bytes count;
    Bytes dump;
    Bytes tail;                            // sent tailDelay after the dump
    std::chrono::milliseconds tailDelay{0};
    std::chrono::milliseconds trickle{0};  // one more byte every trickle
    std::vector<std::size_t> dumpReads;    // how the reader's reads cut the dump
    bool command = false;
    std::atomic<bool> tailSent{false};
    std::atomic<bool> finishAfterTail{false};

    explicit SScriptedUnit(const std::vector<UnitRecord>& records)
    {
        const auto n = static_cast<unsigned char>(records.size());
        count = {0xFE, 0x01, 0x00, n, 0xFD};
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
                line->Send(greeting);
            } else if (b == proto::kCount) {
                line->Send(count);
            } else if (b == proto::kDump) {
                if (!dumpReads.empty())
                    line->SetReadSizes(dumpReads);
                line->Send(dump);
                if (!tail.empty() || trickle.count() > 0)
                    StartLater();
            } else if (b == proto::kFinish) {
                finishAfterTail = tailSent.load();
            }
        };
    }
    ~SScriptedUnit()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void StartLater()
    {
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!tail.empty()) {
                if (m_cv.wait_for(lock, tailDelay, [this] { return m_stop; }))
                    return;
                tailSent = true;
                line->Send(tail);
            }
            while (trickle.count() > 0 && !m_cv.wait_for(lock, trickle, [this] { return m_stop; }))
                line->Send({0x02});
        });
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

std::unique_ptr<CExtract> MakeExtract(const std::shared_ptr<CMemoryLine>& line)
{
    auto e = std::make_unique<CExtract>([line] { return std::make_unique<CMemoryTransport>(line); });
    e->SetGreetingPause(30ms);
    e->SetIdleLimit(300ms);
    e->SetPumpInterval(5ms);
    return e;
}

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
    for (int i = 0; i < 200 && extract->m_queue.GetCount() < 6; ++i)
        std::this_thread::sleep_for(1ms);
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
    EXPECT_EQ(extract->TakeCapture(), answers);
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
    const std::string tooSlow = Utf8ToCp1250(msg::kTooSlow);
    const Case cases[] = {
        {"flood in the count phase", // a wrong count answer; the dump floods too
         [](SScriptedUnit& u) {
             u.count = Bytes(1 << 20, 0x55);
             u.dump = u.count;
         },
         EDownloadOutcome::Overrun, 0, {"Polozek 0", tooLong}},
        {"flood in the dump", // announces 2: room for one record more
         [](SScriptedUnit& u) {
             u.count = {0xFE, 0x01, 0x00, 0x02, 0xFD};
             u.dump.pop_back();
             const Bytes record(u.dump.begin() + 1, u.dump.begin() + 1 + kRecordSize + 1);
             for (int i = 0; i < 12000; ++i)
                 u.dump.insert(u.dump.end(), record.begin(), record.end());
         },
         EDownloadOutcome::Overrun, 3, {"Polozek 2", tooLong}},
        {"trickle after the records", // a byte every 50 ms never lets the idle limit run out
         [](SScriptedUnit& u) {
             u.dump.pop_back();
             u.trickle = 50ms;
         },
         EDownloadOutcome::Overrun, 10, {"Polozek 10", tooSlow}},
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
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 4s);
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
    EXPECT_TRUE(unit.finishAfterTail.load());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 4"});
}

TEST(MemoryLine, GreetingIsLookedAtAsSoonAsItHasCome)
{
    SScriptedUnit unit(MakeRecords(GenerateJourneys(1, 1)));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    extract->SetGreetingPause(5s);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_EQ(car.m_journeys.GetCount(), 1);
    // A unit that answers nothing is given up on after the pause.
    unit.greeting.clear();
    extract->SetGreetingPause(200ms);
    const auto t1 = std::chrono::steady_clock::now();
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    const auto took = std::chrono::steady_clock::now() - t1;
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 2s);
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
        std::thread later;
        auto inner = unit.line->onWrite;
        unit.line->onWrite = [&, inner](unsigned char b) {
            const bool count = unit.command && b == proto::kCount;
            const bool dump = unit.command && b == proto::kDump;
            if (dump && later.joinable())
                later.join();
            inner(b);
            if (count)
                later = std::thread([&] {
                    std::this_thread::sleep_for(100ms);
                    unit.line->Send(rest);
                });
        };
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract(unit.line);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        if (later.joinable())
            later.join();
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

} // namespace
