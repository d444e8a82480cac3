// The downloader against a line in memory: exact byte sequences, answers
// that arrive out of turn, and a unit that breaks the protocol's rules.
#include <gtest/gtest.h>

#include <chrono>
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

// A unit that answers every command at once with the given answers.
struct SScriptedUnit {
    std::shared_ptr<CMemoryLine> line = std::make_shared<CMemoryLine>();
    Bytes greeting = {0xFE, 0x04};
    Bytes count = {0xFE, 0x01, 0x00, 0x02, 0xFD};
    Bytes dump;
    bool command = false;

    explicit SScriptedUnit(const std::vector<UnitRecord>& records)
    {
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
            if (b == proto::kGreeting)
                line->Send(greeting);
            else if (b == proto::kCount)
                line->Send(count);
            else if (b == proto::kDump)
                line->Send(dump);
        };
    }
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

TEST(MemoryLine, AnswerEndingInsideARecordBreaksTheDumpOff)
{
    // An end byte inside a record (which a unit must never send) ends the
    // answer there: the record it cuts short is not decoded, as when the
    // queue runs out before a wrong marker.
    std::vector<UnitRecord> records = MakeRecords(GenerateJourneys(3, 2), {0});
    records[2][rec::kDestination] = 0xFD;
    SScriptedUnit unit(records);
    unit.dump.resize(1 + 2 * (kRecordSize + 1) + 1 + rec::kDestination + 1);
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract(unit.line);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
    EXPECT_EQ(car.m_journeys.GetCount(), 1);
    EXPECT_TRUE(extract->GetLastReport().brokenOff);
    EXPECT_EQ(extract->GetLastReport().faulty, 1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 2"}); // no faulty-journey box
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
        const std::string group = DeviceGroup(extract->GetLastReport().portDevice);
        EXPECT_NE(m.find("skupiny " + group + "."), std::string::npos) << m;
        EXPECT_NE(m.find("sudo usermod -aG " + group + " "), std::string::npos) << m;
        EXPECT_NE(m.find(Utf8ToCp1250("odhlaste a znovu přihlaste.")), std::string::npos) << m;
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
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Spojeni se stopovnikem bylo preruseno"});
        EXPECT_FALSE(extract->HasLink());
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
    EXPECT_EQ(ui.retryAsked, 0);
    EXPECT_TRUE(extract->HasLink());
    EXPECT_EQ(car.m_journeys.GetCount(), 0);
}

} // namespace
